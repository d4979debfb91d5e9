// Opening the files that hold the program's data (firmware files, the reader master database,
// configuration and profile files, the settings file) so that only regular files are read or
// written. A name in a folder may stand for a named pipe, a device or a socket (or a link to
// one); opening such a thing the ordinary way can wait for ever (a pipe without a writer) or
// reach hardware. So the file is opened without blocking, judged by its open descriptor (no
// one can swap the file between the test and the use), and only then set back to ordinary,
// blocking reads and writes.
//
// Thread-safe: yes. The open gate is process-wide; a gate installed while another thread is
// opening a file applies from that thread's next open.
#pragma once

#include <functional>
#include <string>

namespace platform {

enum class FileAccess {
    kRead,
    // Created when missing, emptied when it exists.
    kWrite,
};

// A close-on-exec descriptor of `path` opened for `access`, when `path` names a regular file
// (a link is followed); -1 otherwise, with errno telling why: EISDIR for a folder, EINVAL for
// a pipe, device or socket, or the error of the open itself.
int OpenRegularFile(const std::string& path, FileAccess access);

// Tests stand in for a file system that stops answering (a network share gone silent): the
// gate is called with the path at the start of every OpenRegularFile, on the opening thread,
// and may hold that thread there. Installs `gate` (an empty one opens at once again) and
// returns the gate that was in force.
using FileOpenGate = std::function<void(const std::string& path)>;
FileOpenGate SetFileOpenGate(FileOpenGate gate);

}  // namespace platform
