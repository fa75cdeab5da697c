// The modules file: from the name of a module to directories and files of the repository.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/strings.h"
#include "repository/mydbm.h"
#include "workdir/ignore.h"
#include "workdir/module_definition.h"

namespace zeb {

enum class ModuleType { checkout, tag, patch, exported };

/// One repository directory that a module stands for.
struct ModulePart {
  std::string module;           ///< The name that led here.
  std::string directory;        ///< Below the root, as the definition names it.
  MaybeString module_dir = {};  ///< The working directory that the definition asks for.
  /// The directories, if any, that were asked for within the module, as in `module/a/b`.
  std::string subpath = {};
  std::string repository = {};  ///< The full path of `directory` and then `subpath`.
  Arguments files = {};         ///< Those wanted there; none for everything.
  MaybeString where = {};       ///< As in the request, unless this is an `&` module.
  bool shorten = false;         ///< The same.
  bool local = false;           ///< The request or the definition says -l.
  bool within_unmade = false;   ///< `where` is a directory that -n kept from being made.
};

/// Returns an error count. It may leave any directory current; `&` modules start from there.
using module_proc = std::function<int(const ModulePart& part)>;

struct ModuleRequest {
  ModuleType type;
  module_proc proc;
  MaybeString where = {};  ///< The directory that the user named with -d.
  bool shorten = false;
  bool local = false;
  bool run_programs = false;
  MaybeString extra_argument = {};  ///< For the module's program.
  /// `where` is the directory of a module of `&` parts that -n kept from being made, and the
  /// parts lie within it.
  bool within_unmade = false;
};

/// What a name stands for.
struct Module {
  std::string name;
  ModuleDefinition definition;
  MaybeString wanted = {};  ///< The `a/b` of `module/a/b`.
};

class Modules {
 public:
  /// Without a modules file, names are paths in the repository.
  static Modules open_module();

  /// Calls the request's procedure for each part of the module and returns the number of errors.
  /// The current directory is the same afterwards. No part leads out of the repository, or out of
  /// the directory into which it would be checked out.
  int do_module(const std::string& name, const ModuleRequest& request);

  /// Null without a modules file.
  const List<std::string>* definitions() const {
    return definitions_ ? &definitions_->entries() : nullptr;
  }

  /// What the `!` names so far have excluded.
  const ExcludedDirectories& excluded() const { return excluded_; }

 private:
  std::optional<Module> find(const std::string& name) const;
  int expand(const Module& module, const ModuleRequest& request);
  int expand_alias(const Module& module, const ModuleRequest& request);
  int expand_container(const Module& module, const ModuleRequest& request);
  int expand_submodules(const Module& module, ModuleRequest request, MaybeString within = {});

  std::optional<mydbm> definitions_;
  ExcludedDirectories excluded_;
  NameList expanding_;  // The names that have led to the present one.
};

enum class ModuleListing { plain, with_status };

/// Prints the modules file, sorted.
void cat_module(ModuleListing listing);

}  // namespace zeb
