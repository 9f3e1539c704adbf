// Filename: building, splitting and comparing paths, memory names, and the search in a folder tree.
#include "foundation/ge_filename.h"

#include "system/ge_browse_files.h"

namespace {

constexpr uint16 SEPARATOR = '/';
constexpr uint16 FOREIGN_SEPARATOR = '\\';
// A suffix has at most four characters: its dot lies within the last five.
constexpr int32 SUFFIX_REACH = 5;

// Copies the text and rewrites each '\' as '/', so "a\b\c" becomes "a/b/c"; the other characters
// stay as they are.
String WithSeparators(const String& text)
{
  String result = text;
  const int32 length = result.GetLength();
  for (int32 i = 0; i < length; ++i)
    if (result.GetChar(i) == FOREIGN_SEPARATOR) result[i] = SEPARATOR;
  return result;
}

// Cuts only spaces, not other blanks; when there is nothing to cut, the text is returned as it is,
// so "ab  " gives "ab" and "ab" gives "ab".
String CutTrailingBlanks(const String& text)
{
  int32 end = text.GetLength();
  while (end > 0 && text.GetChar(end - 1) == ' ') --end;
  return end == text.GetLength() ? text : text.SubStr(0, end);
}

// The position of the last separator, -1 when there is none.
int32 LastSeparator(const String& path)
{
  int32 position = -1;
  path.FindLastChar(SEPARATOR, &position);
  return position;
}

String LastComponent(const String& path)
{
  const int32 separator = LastSeparator(path);
  return separator < 0 ? path : path.SubStr(separator + 1, path.GetLength() - separator - 1);
}

// One trailing separator is dropped before the blanks are cut, so "a/  " keeps its separator; the
// root "/" is a whole path and keeps it too.
String Normalized(const String& text)
{
  String path = WithSeparators(text);
  const int32 length = path.GetLength();
  // The length test keeps the root "/" whole, and only one separator is dropped, so "a//" becomes
  // "a/".
  if (length > 1 && path.GetChar(length - 1) == SEPARATOR) path = path.SubStr(0, length - 1);
  return CutTrailingBlanks(path);
}

// A separator is added only when the folder does not already end in one, so "/" joined with "x"
// gives "/x", not "//x".
String Joined(const String& folder, const String& name)
{
  String path = folder;
  if (path.GetChar(path.GetLength() - 1) != SEPARATOR) path.Append(SEPARATOR);
  path.Append(name);
  return path;
}

// The position of the suffix's dot, -1 when the path has no suffix.
int32 SuffixDot(const String& path)
{
  int32 dot = -1;
  if (!path.FindLastChar('.', &dot)) return -1;
  // The dot must lie within the last five characters: "a.html" (length 6, dot at 1) has a suffix,
  // while "a.longer" (length 8, dot at 1, below 3) has none.
  if (dot < path.GetLength() - SUFFIX_REACH) return -1;
  // A separator after the dot means the dot belongs to a folder, as in "dir.x/file", so the path
  // has no suffix.
  if (LastSeparator(path) > dot) return -1;
  return dot;
}

} // namespace

void MemoryFileBuffer::Free()
{
  delete[] static_cast<uchar*>(data);
  // Resetting data and size makes a second Free harmless, since delete[] on null does nothing.
  data = nullptr;
  size = 0;
}

Filename Filename::FilenameFromString(const String& path)
{
  Filename name;
  name.path_ = Normalized(path);
  return name;
}

Filename Filename::FilenameFromLastPart(const String& path)
{
  return FilenameFromString(LastComponent(WithSeparators(path)));
}

void Filename::SetString(const String& path) { path_ = Normalized(path); }

String Filename::GetLastString() const { return LastComponent(path_); }

Filename Filename::GetDirectory() const
{
  const int32 separator = LastSeparator(path_);
  // "name" has no directory and gives an empty Filename; "/name" gives the root "/"; "a/b" gives
  // "a".
  if (separator < 0) return Filename();
  if (separator == 0) return FilenameFromString(String("/"));
  return FilenameFromString(path_.SubStr(0, separator));
}

Filename Filename::Add(const Filename& path, const Filename& name)
{
  if (!path.Content()) return FilenameFromLastPart(name.path_);
  return FilenameFromString(Joined(path.path_, CutTrailingBlanks(name.GetLastString())));
}

void Filename::AppendString(const String& text)
{
  const String component = LastComponent(WithSeparators(text));
  if (!Content())
    path_ = component;
  else
    path_ = Joined(path_, CutTrailingBlanks(component));
}

void Filename::SetLastString(const Filename& name)
{
  const String component = CutTrailingBlanks(name.GetLastString());
  const int32 separator = LastSeparator(path_);
  // The separator is kept in the prefix, so for "a/b" the result is "a/" plus the new component,
  // and Joined adds no second separator.
  if (separator < 0)
    path_ = component;
  else
    path_ = Joined(path_.SubStr(0, separator + 1), component);
}

void Filename::SetDirectory(const String& directory)
{
  path_ = Joined(Normalized(directory), GetLastString());
}

void Filename::DelSuffix()
{
  const int32 dot = SuffixDot(path_);
  if (dot >= 0) path_ = path_.SubStr(0, dot);
}

void Filename::SetSuffix(const String& suffix)
{
  // Any old suffix is dropped first, so "x.txt" with "png" gives "x.png", and "x" also gives
  // "x.png". The suffix is passed without its dot.
  DelSuffix();
  path_.Append('.');
  path_.Append(suffix);
}

bool Filename::CheckSuffix(const String& suffix) const
{
  const int32 dot = SuffixDot(path_);
  if (dot < 0) return false;
  // Both sides are lower-cased, so "PNG" matches a path ending in ".png".
  return path_.SubStr(dot + 1, path_.GetLength() - dot - 1).ToLower() == suffix.ToLower();
}

bool Filename::IsEQ(const Filename& other) const { return path_.CompareNoCase(other.path_) == 0; }

bool Filename::SetMemoryRead(const void* data, int32 size)
{
  memory_mode_ = FILENAME_MEMORY_READ;
  // A size of 0 with null data is accepted; only a negative size, or a positive size without data,
  // is refused.
  if (size < 0 || (size > 0 && !data)) {
    // The size -1 marks the refusal, and IsMemoryValid reports it.
    memory_size_ = -1;
    memory_ = nullptr;
    return false;
  }
  memory_size_ = size;
  memory_ = const_cast<void*>(data);
  return true;
}

void Filename::SetMemoryWrite(MemoryFileBuffer* buffer)
{
  memory_mode_ = FILENAME_MEMORY_WRITE;
  memory_size_ = 0;
  memory_ = buffer;
}

void Filename::ClearMemory()
{
  memory_mode_ = FILENAME_DISK;
  memory_size_ = 0;
  memory_ = nullptr;
}

namespace {

bool FindInFolder(const Filename& folder, const String& name, Filename* result, FolderVisitSet& visited)
{
  // A folder already in the set is not listed again, which ends cycles through links.
  if (!visited.Visit(folder)) return false;
  BrowseFiles listing;
  listing.Init(folder, false);
  while (listing.GetNext()) {
    const Filename path = listing.GetFullFilename();
    if (listing.IsDir()) {
      // A subfolder is searched fully before the rest of its parent's entries, so the first match
      // in this order wins.
      if (FindInFolder(path, name, result, visited)) return true;
    } else if (listing.GetName().GetFullString().CompareNoCase(name) == 0) {
      *result = path;
      return true;
    }
  }
  return false;
}

} // namespace

bool GeFindFileInTree(const Filename& folder, const String& name, Filename* result)
{
  // Without somewhere to put the path, the search is not run.
  if (!result) return false;
  FolderVisitSet visited;
  return FindInFolder(folder, name, result, visited);
}
