#pragma once
// Whole files read and written so that nothing is lost: a write goes into a fresh temporary file
// in the target's folder, reaches the disk and only then replaces the target in one step; a read
// refuses files too large to be a circuit before it starts. Circuit saves, the CSV table, the
// netlist and the images all go through here. Neither ever waits for a pipe.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrovale {

// No circuit comes near this; anything larger is refused before it is read.
constexpr std::size_t largestReadableFile = 64 * 1024 * 1024;

// Why a file could not be read or written, in words for the user: the system's reason
// ("Permission denied", "No space left on device") or the program's own. Nothing when it worked.
using FileFailure = std::optional<std::string>;

// The whole content of a regular file, or of standard input for "-". Anything else named (a
// pipe, a device, a folder) is refused at once with the reason.
FileFailure readWholeFile(const std::string& path, std::string& bytes);

// Replaces the file's content in one step: a failure at any point leaves the old file as it was
// and no temporary behind. The file keeps its permissions; a symbolic link keeps pointing at the
// file, which gets the new content. A save killed half-way leaves nothing a later save trips on.
// Only a regular file is replaced (or a new one made): a character device or a pipe is written
// as it stands, as any program writes it (a pipe that nobody reads is refused), and anything
// else is refused.
FileFailure writeFileAtomically(const std::string& path, std::string_view bytes);

// "The file could not be saved. /home/a/c.kesv: Permission denied": the program's own words, the
// file and the reason. `separator` goes between the words and the file.
std::string fileFailureMessage(std::string_view ownWords, std::string_view path, std::string_view reason,
                               std::string_view separator = " ");

// Whether two paths name the same file ("-" names no file). Paths that do not exist yet are
// compared by their absolute form.
bool sameFile(const std::string& a, const std::string& b);

} // namespace kestrovale
