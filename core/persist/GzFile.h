#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class POutInterface;

namespace qx {

enum class FileReadResult { Ok, Missing, Failed };

// Reads a whole file through zlib's gz reader: gzip data is inflated, plain data
// comes as it is. Failed for an unreadable, empty, damaged or cut-off file and
// for more than maxBytes of data.
FileReadResult ReadWholeFile(const std::string& path, std::string& out, std::size_t maxBytes);

// Writes a file so that it is either wholly new or left as it was: the content
// goes into a new file in the same folder, which is flushed to the disk and then
// renamed over the path. fill writes the content into the device and returns
// false to give up; an exception from fill also gives up (and is not passed on).
// On failure the temporary file is removed and error (when given) says why.
// The temporary file is ".<name>.<process id>-<id>.tmp", locked while it is
// written; before writing, such files of path that no running save holds (left
// by a killed save) are removed.
bool WriteFileAtomically(const std::string& path, bool gzip, const std::function<bool(POutInterface&)>& fill,
                         std::string* error = nullptr);

// The same for bytes at hand.
bool WriteBytesAtomically(const std::string& path, bool gzip, std::string_view bytes, std::string* error = nullptr);

}  // namespace qx
