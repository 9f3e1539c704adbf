// A folder of the benchmark's own for its temporary files: a unique name under the system's temporary
// folder (TMPDIR, else /tmp), removed with everything in it when the benchmark program ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class BenchTempFolder
{
public:
  explicit BenchTempFolder(const char* stem)
  {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / (std::string("halvane-bench-") + stem + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
  }
  ~BenchTempFolder()
  {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  BenchTempFolder(const BenchTempFolder&) = delete;
  BenchTempFolder& operator=(const BenchTempFolder&) = delete;

  // Empty when the folder could not be made.
  const std::string& Folder() const { return folder_; }
  std::string Path(const char* name) const { return folder_ + "/" + name; }

private:
  std::string folder_;
};

// The program's one folder, made on first use and removed at its end.
inline BenchTempFolder& BenchFolder(const char* stem)
{
  static BenchTempFolder folder(stem);
  return folder;
}
