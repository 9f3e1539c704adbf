// A fresh folder per test for the file tests, removed afterwards, with small helpers to make and read
// files directly (not through the code under test).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/ge_filename.h"

class FileTestFolder : public testing::Test
{
protected:
  void SetUp() override
  {
    const char* home = std::getenv("HALVANE_HOME");
    std::string pattern = (std::filesystem::path(home ? home : "/tmp") / "files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override
  {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::string Path(const std::string& relative) const { return (root_ / relative).string(); }
  Filename Name(const std::string& relative) const { return Filename(Path(relative).c_str()); }

  void Make(const std::string& relative, const std::string& content) const
  {
    std::ofstream(Path(relative), std::ios::binary) << content;
  }
  std::string Content(const std::string& relative) const
  {
    std::ifstream in(Path(relative), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(Path(relative)); }
  // Entries of the folder, to see that no temporary file was left behind.
  int EntryCount() const
  {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root_)) ++count;
    return count;
  }

  std::filesystem::path root_;
};
