#pragma once
#include <string>
#include <string_view>

namespace qx::jobrix {

// A path as job files name it (the log file, "c:\TBR_Job_251213_LOG.XML") as a file of this
// system. The text stays as written in the job; only its use maps it:
// - a Windows drive path ("c:\a\b", "D:/a") and a path from the drive's root ("\a\b") lie in
//   the folder "jobrix" of the data root ($XDG_DATA_HOME/quorvantix/jobrix/a/b);
// - any other path keeps its place, with '\' read as '/'.
// `underDataRoot` tells which it was; the folders of such a path are created before writing.
std::string MapJobPath(std::string_view written, bool* underDataRoot = nullptr);

}  // namespace qx::jobrix
