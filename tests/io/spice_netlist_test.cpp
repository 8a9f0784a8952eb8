#include "io/spice_netlist.h"

#include "model/si_number.h"
#include "sim/sim_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace kestrovale {
namespace {

// One circuit and what its netlist must say. Without a ground, the pins of the first element
// take nodes 1, 2, 3 ... in pin order.
struct NetlistCase {
    const char* name;
    const char* lines;
    std::vector<std::string> expected; // lines or parts of lines
    bool omitted = false;
    bool behavioural = false;
};

std::string ledSaturationCurrent() {
    return "IS=" + formatGeneral(0.02 / (std::exp(1.8 / 0.05173) - 1), 15) + " N=2)";
}

const NetlistCase netlistCases[] = {
    {"Resistor", R"(R 0 0 4 0 0 0 1 "R1" r=4700)", {"\nR1 1 2 4700\n"}},
    {"PotSplitsAtTheWiper",
     R"(POT 0 0 4 0 0 0 1 "P1" r=10000 pos=0.25)",
     {"\nRP1_a 1 3 2500\n", "\nRP1_b 3 2 7500\n"}},
    {"LampAtRatedResistance", R"(LAMP 0 0 4 0 0 0 1 "Z1" vr=12 pr=6)", {"\nRZ1 1 2 24\n"}},
    {"ClosedSwitch", R"(S 0 0 4 0 0 0 1 "S1" on=1)", {"\nRS1 1 2 0.001\n"}},
    {"OpenSwitchIsNoConnection", R"(S 0 0 4 0 0 0 1 "S1" on=0)", {"* S1 – Switch: open, no connection\n"}},
    {"ChangeoverToB", R"(SPDT 0 0 0 0 0 0 1 "S2" pos=1)", {"\nRS2 1 3 0.001\n"}},
    {"Fuse", R"(F 0 0 4 0 0 0 1 "F1" imax=1 r=0.05)", {"\nRF1 1 2 0.05\n"}},
    {"CapacitorStartsEmpty", R"(C 0 0 4 0 0 0 1 "C1" c=1e-06)", {"\nC1 1 2 1e-06 IC=0\n", " uic\n"}},
    {"Inductor", R"(L 0 0 4 0 0 0 1 "L1" l=0.01)", {"\nL1 1 2 0.01 IC=0\n"}},
    {"TransformerCoupledCoils",
     R"(TR 0 0 0 0 0 0 1 "T1" l1=1 ratio=2 k=0.999)",
     {"\nLT1_primary 1 2 1 IC=0\n", "\nLT1_secondary 3 4 4 IC=0\n",
      "\nKT1 LT1_primary LT1_secondary 0.999\n"}},
    {"RailToGround", R"(VCC 0 0 0 -1 0 0 1 "" v=12)", {"\nV_1 1 0 DC 12\n"}},
    {"DCSourcePlusIsSecondPin", R"(V 0 4 0 0 0 0 1 "U1" v=9)", {"\nVU1 2 1 DC 9\n"}},
    {"SineWithPhase",
     R"(AC 0 4 0 0 0 0 1 "G1" wave=0 amp=10 freq=50 off=1 phase=90)",
     {"\nVG1 2 1 SIN(1 10 50 0 0 90)\n"}},
    {"SquareStartsPartWayWithItsPhase",
     R"(SQ 0 4 0 0 0 0 1 "G1" wave=1 amp=2.5 freq=10 off=2.5 phase=90 duty=50)",
     {"\nVG1 2 1 PULSE(0 5 -0.025 2e-08 2e-08 0.04999998 0.1)\n"}},
    // SPICE reads a width of 0 as none given and would hold the first rise to the end of the run.
    {"TriangleCornersHaveAWidth",
     R"(AC 0 4 0 0 0 0 1 "G1" wave=2 amp=1 freq=100 off=0 phase=0)",
     {"PULSE(-1 1 0 0.004999999995 0.004999999995 1e-11 0.01)\n"}},
    // The fall starts at the period's end, where the simulator takes it; the ramp follows it.
    {"SawtoothFallsAtThePeriodsEnd",
     R"(AC 0 4 0 0 0 0 1 "G1" wave=3 amp=1 freq=100 off=0 phase=0)",
     {"PULSE(-1 1 2e-08 0.00999997999 2e-08 1e-11 0.01)\n"}},
    // High from the start; its half periods are whole numbers of steps, so it is periodic.
    {"ClockOnItsHalfPeriods",
     R"(CLK 0 0 0 0 0 0 1 "" freq=2 vh=5)",
     {"\nV_1 2 0 PULSE(5 0 0.25 2e-08 2e-08 0.24999998 0.5)\n"}},
    // 1.67 ms is no whole number of steps: the clock changes at the first step end after it.
    {"ClockBetweenTheSteps",
     R"(CLK 0 0 0 0 0 0 1 "" freq=300 vh=5)",
     {"\nV_1 2 0 PWL(0 5\n+ 0.00168 5 0.00168002 0\n+ 0.00334 0 0.00334002 5\n+ 0.005 5 0.00500002 0\n"}},
    {"CurrentSource", R"(I 0 4 0 0 0 0 1 "I1" i=0.01)", {"\nI1 1 2 DC 0.01\n"}},
    {"DiodeParameters",
     R"(D 0 0 4 0 0 0 1 "D1" is=1e-12 n=2)",
     {"\nD1 1 2 d_D1\n", ".model d_D1 D(IS=1e-12 N=2)\n"}},
    {"LedPerColour",
     R"(LED 0 0 0 4 0 0 1 "D2" color=0 vf=1.8 imax=0.02 burn=1)",
     {"\nD2 1 2 led_red_D2\n", ledSaturationCurrent()}},
    {"ZenerBreakdownAndKnee", R"(ZD 0 0 0 -4 0 0 1 "D3" vz=5.1)", {"D(IS=1e-14 N=1 BV=5.1 IBV=0.005 NBV=1)"}},
    {"NpnPinsInSpiceOrder",
     R"(NPN 0 0 0 0 0 0 1 "T1" beta=200 is=1e-14 br=1)",
     {"\nQT1 2 1 3 q_QT1\n", "NPN(IS=1e-14 BF=200 BR=1)"}},
    {"PChannelMosfet",
     R"(PMOS 0 0 0 0 0 0 1 "Q1" vt=1.5 k=0.05 lambda=0.01)",
     {"\nMQ1 2 1 3 3 q_MQ1 W=10u L=10u\n", "\nRQ1_ds 2 3 1000000000\n",
      "PMOS(LEVEL=1 KP=0.05 VTO=-1.5 LAMBDA=0.01 IS=0)"}},
    {"OpAmpWithItsCharacteristic",
     R"(OA 0 0 0 0 0 0 1 "OZ1" a=100000 vmax=15 vmin=-15)",
     {"\nBOZ1 3 0 V = 0 + 15 * tanh(6666.66666666667 * (v(2) - v(1)))\n"},
     false,
     true},
    {"TimerLeftOut", R"(555 0 0 0 0 0 0 1 "IO1")", {"* IO1 – 555 timer: left out"}, true},
    {"FlipFlopLeftOut", R"(DFF 0 0 0 0 0 0 1 "")", {"left out"}, true},
    // The function of the inputs a step late, on a line that starts where a reset leaves the gate.
    {"GateAsBehaviouralSourceOneStepLate",
     R"(AND 0 0 0 0 0 0 1 "" inputs=0 vh=5)",
     {"\nB_1_function B_1_now 0 V = 5 * (u(v(1) - 2.5) * u(v(2) - 2.5))\n",
      "\nTB_1 B_1_now 0 B_1_then 0 Z0=1 TD=2e-05 IC=0,0,0,0\nRB_1_line B_1_then 0 1\nB_1 4 0 V = "
      "v(B_1_then)\n",
      "\nR_1_out 4 3 25\n"},
     false,
     true},
    {"NandStartsHigh", R"(NAND 0 0 0 0 0 0 1 "" inputs=0 vh=5)", {" TD=2e-05 IC=5,5,5,-5\n"}, false, true},
    {"LogicInputHigh", R"(LIN 0 0 -3 0 0 0 1 "" state=1 vh=5)", {"\nV_1 2 0 DC 5\n", "\nR_1_out 2 1 25\n"}},
    // Its reading is the current into its plus pin, through a 0 V source in that lead.
    {"AmmeterIsZeroVolts",
     R"(AM 0 0 4 0 0 0 1 "A1")",
     {"\nVA1 sense_0_0 2 DC 0\n", "\nVsense_0_0 1 sense_0_0 0\n", "\nBcol_a1 col_a1 0 V = i(vsense_0_0)\n",
      ".save v(col_a1)\n"}},
    {"VoltmeterNamesItsNets",
     R"(VM 0 0 0 4 0 0 1 "V1")",
     {"Rleak_1 1_V1 0 10000000000\n", "\nBcol_v1 col_v1 0 V = v(1_V1) - v(2_V1_minus)\n",
      ".save v(col_v1)\n"}},
};

class SpiceNetlistTest : public ::testing::TestWithParam<NetlistCase> {};

TEST_P(SpiceNetlistTest, WritesTheModelsEquations) {
    const NetlistCase& c = GetParam();
    Sim sim = test::simFromText(c.lines, 2e-5);
    const SpiceNetlist netlist = spiceNetlist(sim, {2e-5, 0.1, {}, {}}, "case");
    for (const std::string& part : c.expected)
        EXPECT_NE(netlist.text.find(part), std::string::npos) << part << "\nin\n" << netlist.text;
    EXPECT_EQ(netlist.omitted.size(), c.omitted ? 1u : 0u);
    EXPECT_EQ(netlist.behavioural.size(), c.behavioural ? 1u : 0u);
    EXPECT_NE(netlist.text.find("\n.options reltol=1e-6 vntol=1e-6\n.tran 2e-05 0.1 0 2e-05 uic\n.end\n"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EveryModel, SpiceNetlistTest, ::testing::ValuesIn(netlistCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ground is node 0, every other node keeps the simulator's number, and each gets the leak.
TEST(SpiceNetlist, NodesAreTheSimulatorsAndEachLeaksToGround) {
    Sim sim = test::simFromText(R"(V 0 4 0 0 0 0 1 "U1" v=10
GND 0 4 0 5 0 0 2 ""
R 0 0 4 0 0 0 3 "R1" r=1000
W 4 0 4 4 0 0 4 ""
R 4 4 0 4 0 0 5 "R2" r=1000)");
    const SpiceNetlist netlist = spiceNetlist(sim, {1e-5, 0.01, {}, {}}, "divider");
    EXPECT_NE(netlist.text.find("\nVU1 1 0 DC 10\n"), std::string::npos) << netlist.text;
    EXPECT_NE(netlist.text.find("\nR1 1 2 1000\n"), std::string::npos);
    EXPECT_NE(netlist.text.find("\nR2 2 0 1000\n"), std::string::npos);
    EXPECT_NE(netlist.text.find("\nRleak_2 2 0 10000000000\n"), std::string::npos);
    EXPECT_EQ(netlist.text.find("Rleak_3"), std::string::npos);
    EXPECT_EQ(sim.circuit.elements[2]->nodes, (std::vector<int>{1, 2}));
}

TEST(SpiceNetlist, RealMeasurementPutsInternalResistancesInSeries) {
    Sim sim = test::simFromText(R"(BAT 0 4 0 0 0 0 1 "B1" v=4.5 ri=0.5
AM 0 0 4 0 0 0 2 "A1" mode=0 rin=0.1
VM 4 0 0 4 0 0 3 "V1" mode=0 rin=1000000)");
    sim.realMeasurement = true;
    const std::string text = spiceNetlist(sim, {1e-5, 0.01, {}, {}}, "real").text;
    // The battery's plus is node 2, the ammeter runs from 2 (through its sense) to 3, the
    // voltmeter from 3 to 1.
    EXPECT_NE(text.find("\nVB1 VB1_inner 1_V1_minus DC 4.5\nRB1_internal 2 VB1_inner 0.5\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nVA1 VA1_inner 3_V1 DC 0\nRA1_internal sense_1_0 VA1_inner 0.1\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nRV1 3_V1 1_V1_minus 1000000\n"), std::string::npos);
}

TEST(SpiceNetlist, NamesAreUniqueAndSpiceSafe) {
    Sim sim = test::simFromText(R"(R 0 0 4 0 0 0 1 "R 1" r=1
R 4 0 8 0 0 0 2 "R_1" r=2
R 8 0 12 0 0 0 3 "žltý" r=3)");
    const std::string text = spiceNetlist(sim, {1e-5, 0.01, {}, {}}, "names").text;
    EXPECT_NE(text.find("\nR_1 1 2 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nR_1_2 2 3 2\n"), std::string::npos);
    EXPECT_NE(text.find("\nR__lt__ 3 4 3\n"), std::string::npos);
}

// Every quantity the Waveforms record is a column of its own, in their order and under their names,
// read the way our simulator signs it: a current into the element's pin through a 0 V source in
// that lead, a wire's as the currents beyond it. A part left out takes its current with it.
TEST(SpiceNetlist, EveryRecordedQuantityIsASavedColumn) {
    Sim sim = test::simFromText(R"(V 0 4 0 0 0 0 1 "U1" v=12
GND 0 4 0 5 0 0 2 ""
R 0 0 4 0 0 0 3 "R1" r=100
W 4 0 8 0 0 0 4 ""
PMOS 8 0 0 0 0 0 5 "Q1"
VM 12 0 12 4 0 0 6 "V1"
555 20 10 0 0 0 0 7 "IO1")");
    const std::vector<ScopeRequest> traces{{3, QuantityCurrent}, {4, QuantityCurrent}, {5, QuantityCurrent},
                                           {5, QuantityPower},   {7, QuantityVoltage}, {7, QuantityCurrent}};
    const SpiceNetlist netlist = spiceNetlist(sim, {1e-5, 0.01, traces, {}}, "columns");
    std::vector<std::string> names, vectors;
    for (const SpiceColumn& column : netlist.columns) {
        names.push_back(column.name);
        vectors.push_back(column.vector);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"V1 [V]", "R1: I [A]", "Wire: I [A]", "Q1: I [A]", "Q1: P [W]",
                                               "IO1: U [V]"}));
    EXPECT_EQ(vectors, (std::vector<std::string>{"v(col_v1)", "v(col_r1_i)", "v(col_wire_i)", "v(col_q1_i)",
                                                 "v(col_q1_p)", "v(col_io1_u)"}));
    // The P-channel drain current flows into the drain as ours does, not as SPICE's own device
    // current; the wire carries what its far end's pins draw.
    const std::string& text = netlist.text;
    EXPECT_NE(text.find("\nBcol_r1_i col_r1_i 0 V = i(vsense_2_0)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nBcol_q1_i col_q1_i 0 V = i(vsense_4_1)\n"), std::string::npos);
    EXPECT_NE(text.find("\nMQ1 sense_4_1 sense_4_0 sense_4_2 sense_4_2 q_MQ1 W=10u L=10u\n"),
              std::string::npos);
    EXPECT_NE(text.find(".save v(col_v1) v(col_r1_i) v(col_wire_i) v(col_q1_i) v(col_q1_p) v(col_io1_u)\n"),
              std::string::npos);
}

// Designators and the title carry line breaks (the file format's \n, a file named so), a C1
// control (U+0085) and the Unicode line separator: each stays inside its one line, so the
// netlist has as many lines as with plain names, and none of them is a command.
TEST(SpiceNetlist, NothingTheAuthorWroteBecomesALineSpiceObeys) {
    const auto netlist = [](const std::string& u1, const std::string& z1, const std::string& v1,
                            const std::string& title) {
        Sim sim = test::simFromText("V 0 4 0 0 0 0 1 \"" + u1 + "\" v=5\nLAMP 0 0 4 0 0 0 2 \"" + z1 +
                                    "\"\nVM 4 0 4 4 0 0 3 \"" + v1 +
                                    "\"\nW 4 4 0 4 0 0 4 \"\"\nGND 0 4 0 5 0 0 5 \"\"\n");
        return spiceNetlist(sim, {1e-5, 0.01, {}, {}}, title).text;
    };
    const std::string plain = netlist("U1", "Z1", "V1", "rc.kesv");
    const std::string hostile =
        netlist(R"(U1\n.control\nshell touch pwned\n.endc)", R"(Z1\n.endc)",
                "V1\xC2\x85.control\xE2\x80\xA8.end", "rc\n.control\nshell touch pwned\n.endc\r.kesv");
    EXPECT_EQ(std::ranges::count(hostile, '\n'), std::ranges::count(plain, '\n')) << hostile;
    std::istringstream lines(hostile);
    for (std::string line; std::getline(lines, line);) {
        for (const char* command : {".control", ".endc", "shell", ".end "})
            EXPECT_FALSE(line.starts_with(command)) << line;
        EXPECT_TRUE(std::ranges::none_of(line, [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
            << line;
        EXPECT_EQ(line.find("\xC2\x85"), std::string::npos) << line;
        EXPECT_EQ(line.find("\xE2\x80\xA8"), std::string::npos) << line;
    }
    EXPECT_EQ(hostile.rfind("* rc .control shell touch pwned .endc .kesv\n", 0), 0u) << hostile;
    EXPECT_NE(hostile.find("\n* Z1 .endc – Lamp: at its rated (hot) resistance\n"), std::string::npos)
        << hostile;
}

} // namespace
} // namespace kestrovale
