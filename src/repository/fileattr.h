// Named attributes of the files of one repository directory, kept in its `ZEB/fileattr`.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/list.h"
#include "base/strings.h"

namespace zeb {

/// In place of a file's name: the attributes that files added later will get.
inline constexpr std::string_view directory_defaults = "";

/// The file is read when an attribute is first needed, and written only if one has changed.
/// No failure here is fatal.
class FileAttributes {
 public:
  /// Gives the new value for the present one. It is kept, and may be called again.
  using Change = std::function<MaybeString(const MaybeString&)>;

  /// For an empty `repository` there are no attributes, and nothing is ever written.
  explicit FileAttributes(std::string repository);

  MaybeString fileattr_get(std::string_view file, std::string_view name);
  /// Removes the attribute when there is no `value`.
  void fileattr_set(std::string_view file, std::string_view name, const MaybeString& value);
  /// For a value that several users have a part in.
  void fileattr_change(std::string_view file, std::string_view name, Change change);

  /// All of a file's attributes as one text. A name with a tab or a line feed can have none.
  MaybeString fileattr_getall(std::string_view file);
  void fileattr_setall(std::string_view file, const MaybeString& attributes);

  /// Gives a file that has just been added the directory's defaults.
  void fileattr_newfile(std::string_view file);

  /// Replaces the file in one step, if anything has changed and -n is not in force. False, after
  /// a message, if the changes could not be stored: the file keeps what it held, and they are
  /// not tried again.
  [[nodiscard]] bool fileattr_write();
  /// The same under a read lock, where others may have replaced the file since it was read:
  /// the changes are made again to what it holds now.
  [[nodiscard]] bool write_among_readers() const;

 private:
  enum class State { unread, read, unreadable };

  void change_all(std::string_view file, Change change);
  void fileattr_read();
  void add_line(std::string_view line);
  std::string contents() const;
  bool replace_file() const;
  bool remove_file() const;

  std::string repository_;
  State state_ = State::unread;
  List<std::string> files_;
  MaybeString defaults_;
  std::vector<std::string> other_lines_;
  std::vector<std::pair<std::string, Change>> unwritten_;  ///< By file, in the order made.
};

/// Sets `name` in a list of entries such as `a=1;b=2`, or removes it when there is no `value`.
/// Nothing for a list that is left empty.
MaybeString fileattr_modify(const MaybeString& list, std::string_view name,
                            const MaybeString& value, char name_separator, char entry_separator);

}  // namespace zeb
