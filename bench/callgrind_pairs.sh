#!/usr/bin/env bash
# callgrind_pairs.sh BUILD_DIR OUT.tsv [CIRCUIT.kesv ...]: instructions of our simulator and of
# ngspice on the same circuits, for `kestrovale_bench --callgrind OUT.tsv`.
#
# Every circuit (the examples and the benchmark's ladders unless circuits are named) is exported
# as a netlist; `kestrovale-cli simulate` and `ngspice -b` then each run under callgrind twice, over
# SHORT and LONG steps of the file's time step (default 200 and 1200). The difference of the two
# runs cancels loading and the first step; ours counts its steps, ngspice its accepted timepoints.
# A netlist that leaves a part out (the 555, flip-flops) is marked in the note.
set -euo pipefail
build=$(cd "$1" && pwd)
out=$2
shift 2
short=${SHORT:-200}
long=${LONG:-1200}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cli=$build/kestrovale-cli
[ -x "$cli" ] || cli=$(find "$build" -name kestrovale-cli -type f -perm -u+x | head -n 1)
circuits=("$@")
if [ ${#circuits[@]} -eq 0 ]; then
    "$build/kestrovale_bench" --write-ladders "$work"
    circuits=("$root"/examples/*.kesv "$work"/rc_ladder_*.kesv "$work"/diode_clamp_ladder_*.kesv)
fi

# The instruction count of a command under callgrind; its output goes to $work/log.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" >"$work/log" 2>&1
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$work/log"
}

# The row name kestrovale_bench --table gives the circuit.
row_name() {
    local file=${1##*/}
    case $file in
    rc_ladder_* | diode_clamp_ladder_*) file=${file%.kesv} && echo "${file%_*}/${file##*_}" ;;
    *) echo "example/$file" ;;
    esac
}

: >"$out"
for circuit in "${circuits[@]}"; do
    name=$(row_name "$circuit")
    note=""
    "$cli" export-spice "$circuit" "$work/circuit.cir" 2>"$work/export.err"
    grep -q "left out" "$work/export.err" && note="netlist incomplete"
    step=$(awk '/^\.tran/ {print $2}' "$work/circuit.cir")
    line_ours="$name	ours"
    line_spice="$name	ngspice"
    for steps in "$short" "$long"; do
        span=$(awk -v n="$steps" -v h="$step" 'BEGIN {printf "%.12g", n * h}')
        count=$(instructions "$cli" simulate "$circuit" --step "$step" --time "$span" --lang en)
        taken=$(sed -n 's/.*(steps: \([0-9]*\).*/\1/p' "$work/log")
        line_ours+="	$taken	$count"
        # acct: ngspice prints its accepted timepoints.
        sed "s/^\.tran .*/.options acct\n.tran $step $span 0 $step uic/" "$work/circuit.cir" >"$work/run.cir"
        count=$(instructions ngspice -b -r "$work/run.raw" "$work/run.cir")
        taken=$(sed -n 's/^Accepted timepoints = *\([0-9]*\).*/\1/p' "$work/log")
        line_spice+="	$taken	$count"
    done
    printf '%s\t%s\n%s\t%s\n' "$line_ours" "$note" "$line_spice" "$note" >>"$out"
    echo "$name done" >&2
done
