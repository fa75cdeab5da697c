/*
 * Turns a module name, or a path in the repository, into calls of the request's procedure.
 * do_module looks the name up with find, refuses a result that leads elsewhere or back into
 * itself, and hands the rest to expand, which sends an alias's words and the `&` parts through
 * do_module again. These nested calls share expanding_, the names now being expanded, and
 * excluded_, the directories that `!` names add. Error counts are summed on the way up, and a
 * module's own program runs only when its count is zero.
 */
#include "workdir/modules.h"

#include <algorithm>
#include <cstdlib>

#include "base/messages.h"
#include "base/settings.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/transient.h"
#include "rcs/rcsnode.h"
#include "repository/expand_path.h"
#include "repository/layout.h"
#include "repository/root.h"
#include "workdir/admin.h"
#include "workdir/entries.h"

namespace zeb {
namespace {

/// The one spelling of a path below some directory; empty for that directory itself.
std::string plain_path(std::string_view path) {
  std::string plain;
  for (const std::string& component : path_components(path)) plain = join_path(plain, component);
  return plain;
}

std::string repository_path(std::string_view below_root) {
  const std::string plain = plain_path(below_root);
  return Sanitize_Repository_Name(join_path(root().directory, plain));
}

/// A path is never parsed as a definition, so it may hold blanks, `&` and `#`.
std::optional<ModuleDefinition> definition_of_path(const std::string& name) {
  // Tried before the file, so the name of a directory stands for the whole of it.
  if (isdir(repository_path(name))) return ModuleDefinition{.words = {name}};
  const std::string directory = directory_part(plain_path(name));
  const std::string file = last_component(plain_path(name));
  const std::string repository = repository_path(directory);
  // A file in the Attic counts as well. `lib/a.c` becomes the words `lib` and `a.c`, the same
  // shape as a definition that names a directory and one file.
  if (!isfile(rcs_path(repository, file)) && !isfile(attic_path(repository, file))) {
    return std::nullopt;
  }
  return ModuleDefinition{.words = {directory, file}};
}

bool writes_files(const ModuleRequest& request) {
  return request.type == ModuleType::checkout || request.type == ModuleType::exported;
}

// Compares whole components, so `a/../b` climbs and `a..b` does not.
bool climbs(const std::string& path) { return std::ranges::count(path_components(path), "..") > 0; }

/// Whether a `..` could take the module out of the repository or the working directory.
bool leads_astray(const Module& module, const ModuleRequest& request) {
  const ModuleDefinition& definition = module.definition;
  // An alias's words go back through do_module and are checked there as modules of their own.
  if (definition.alias) return false;
  if (module.wanted && climbs(*module.wanted)) return true;
  if (std::ranges::any_of(definition.words, climbs)) return true;
  // Without words, the module's name serves as its directory, so the name itself is tested.
  if (definition.words.empty()) return climbs(module.name) || isabsolute(module.name);
  // The first word is exempt because repository_path joins it below the root; the others name
  // files. There is at least one word here, so begin() + 1 is valid.
  if (std::any_of(definition.words.begin() + 1, definition.words.end(), isabsolute)) return true;
  // module_dir is a place in the working directory, so it matters only when files are written.
  return writes_files(request) && definition.module_dir && climbs(*definition.module_dir);
}

/// Whether a working directory or file of the module would be named `ZEB`, and its files would
/// land among zeb's own.
bool leads_into_admin_dir(const Module& module, const ModuleRequest& request) {
  const ModuleDefinition& definition = module.definition;
  if (definition.alias || !writes_files(request)) return false;
  const auto reserved = [](const std::string& path) {
    return admin_dir_objection(path) != nullptr;
  };
  if (module.wanted && reserved(*module.wanted)) return true;
  if (std::ranges::any_of(definition.words, reserved)) return true;
  if (definition.words.empty()) return reserved(module.name);
  return definition.module_dir && reserved(*definition.module_dir);
}

/// A part wanted within an alias or a module of `&` parts stands for the whole module, so a loop
/// through it is one through that module, whatever the part's name.
std::string loop_name(const Module& module) {
  // If `proj` is an alias, `proj/a` counts as `proj`, so an alias that lists `proj/a` is caught.
  // If `proj` is `dir &proj/a`, the part keeps its own name and is no loop, because find drops the
  // `&` modules of a part wanted within a directory.
  const bool narrowed = !module.definition.alias && !module.definition.words.empty();
  return !module.wanted || narrowed ? module.name : module.name.substr(0, module.name.find('/'));
}

void report_loop(const std::string& name) {
  error("module `%s' in modules file contains infinite loop", name.c_str());
}

/// Narrows the part to what was `wanted` within its directory: a subdirectory, or one file.
void narrow(ModulePart& part, const std::string& wanted) {
  // Has to be tested before part.repository is replaced below. If `sub/a.c` is wanted and is no
  // directory, the subpath becomes `sub` and `a.c` the only file. Whether that file exists is left
  // to the procedure.
  const bool whole = isdir(join_path(part.repository, wanted));
  part.subpath = whole ? wanted : directory_part(wanted);
  part.repository = repository_path(join_path(part.directory, part.subpath));
  if (!whole) part.files = {last_component(wanted)};
}

int call_procedure(const Module& module, const ModuleRequest& request) {
  const ModuleDefinition& definition = module.definition;
  // More than one word means that the definition already picks files, so there is nothing to
  // descend into.
  if (module.wanted && definition.words.size() > 1) {
    error("module `%s' is a request for a file in a module which is not a directory",
          module.name.c_str());
    return 1;
  }
  // The root itself comes out empty here and is passed on as `.`.
  const std::string directory = plain_path(definition.words.front());
  ModulePart part{.module = module.name,
                  .directory = directory.empty() ? "." : directory,
                  .module_dir = definition.module_dir,
                  .repository = repository_path(directory),
                  .files = {definition.words.begin() + 1, definition.words.end()},
                  .where = request.where,
                  .shorten = request.shorten,
                  .local = request.local || definition.local,
                  .within_unmade = request.within_unmade};
  if (module.wanted) narrow(part, plain_path(*module.wanted));
  return request.proc(part);
}

/// Where the files of a module that has nothing but `&` modules lie.
std::string container_directory(const Module& module, const ModuleRequest& request) {
  // expand_submodules sets `where` together with this flag, so there is a value to read. An
  // `inner` module within an unmade `outer` gets `outer/inner`.
  if (request.within_unmade) return join_path(*request.where, module.name);
  return request.where.value_or(module.name);
}

/// False, after a message, if the directory of a module that has nothing but `&` modules, or one
/// that would be made on the way to it, could not be made.
bool may_make_container(const std::string& directory, const ModuleRequest& request) {
  const bool working_copy = request.type == ModuleType::checkout;
  for (std::string path = directory; !path.empty(); path = directory_part(path)) {
    // Parents are looked at only as far as the first one that exists: for `a/b/c` with `a`
    // present, that is `a/b/c` and `a/b`. The directory itself is tested even if it exists.
    if (path != directory && !is_missing(path)) break;
    if (const char* objection = made_directory_objection(path, working_copy)) {
      error("cannot check out into `%s': %s", path.c_str(), objection);
      return false;
    }
  }
  return true;
}

/// Makes and enters the directory of a module that has nothing but `&` modules.
bool enter_container(const std::string& directory, const ModuleRequest& request) {
  make_directories(directory);
  const bool working_copy = request.type == ModuleType::checkout;
  // Unless its parent knows of it, an update or a commit there passes it by.
  if (working_copy && isdir(directory)) Subdir_Register("", directory);
  // The caller's saved_dir in expand leads back out; until then the parts are expanded from within
  // this directory.
  if (!change_directory(directory)) {
    error(errno, "cannot chdir to %s", directory.c_str());
    return false;
  }
  // The name is relative, so this looks into the directory just entered. Administrative files
  // found there are left alone, and an export gets none.
  if (working_copy && !isfile(admin_dir)) {
    Create_Admin({.update_dir = directory, .repository = emptydir_name()});
    make_static();
  }
  return true;
}

void record_program(const char* path, const MaybeString& program) {
  if (program) write_text_file(path, path, *program + "\n");
}

MaybeString program_for(const ModulePrograms& programs, ModuleType type) {
  // The checkin and update programs are absent because expand writes them to files instead of
  // running them.
  switch (type) {
    case ModuleType::checkout: return programs.checkout;
    case ModuleType::exported: return programs.exported;
    case ModuleType::tag: return programs.tag;
    case ModuleType::patch: break;
  }
  return std::nullopt;
}

int run_program(const ModuleDefinition& definition, const ModuleRequest& request) {
  MaybeString program = program_for(definition.programs, request.type);
  if (!program) return 0;
  // The user's -d goes first, then the definition's directory, which find sets to the key if the
  // definition names none.
  const std::string directory = request.where.value_or(definition.module_dir.value_or(""));
  const std::string within = join_path(directory, *program);
  // A name like `build.sh` is replaced by its path only if such a file lies in the module's
  // directory; otherwise it stays as written. The path is relative to the starting directory,
  // which is current again once expand has returned.
  if (!program->starts_with('/') && !program->starts_with('.') && isfile(within)) program = within;
  const MaybeString expanded = expand_path(*program, "modules", 0);
  if (!expanded) return 1;

  CommandLine command = run_setup(*expanded);
  command.run_arg(directory);
  if (request.extra_argument) command.run_arg(*request.extra_argument);
  if (!settings().quiet) announce_program(command);
  // A negative result has to count as an error too; in a sum, -1 and 1 would cancel out.
  return std::abs(run_exec(command));
}

}  // namespace

Modules Modules::open_module() {
  if (root().original.empty()) {
    error("must set the ZEBROOT environment variable");
    fatal("or specify the '-d' global option");
  }
  Modules modules;
  modules.definitions_ = mydbm::mydbm_open(admin_file_path("modules"), mydbm::Use::reading);
  return modules;
}

int Modules::do_module(const std::string& name, const ModuleRequest& request) {
  // A lone `!` is looked up like other names. An exclusion is only recorded here: no part is
  // skipped for it in this class, and users of excluded() have to ask.
  if (name.size() > 1 && name.starts_with('!')) {
    excluded_.ign_dir_add(name.substr(1));
    return 0;
  }
  const std::optional<Module> module = find(strip_trailing_slashes(name));
  if (!module) return 1;
  if (leads_astray(*module, request)) {
    error("module `%s' leads out of its directory - ignored", module->name.c_str());
    return 1;
  }
  if (leads_into_admin_dir(*module, request)) {
    error("module `%s' leads into a directory named %s - ignored", module->name.c_str(), admin_dir);
    return 1;
  }
  const std::string expanding = loop_name(*module);
  // With `a` defined as `-a b` and `b` as `-a a`, the second arrival at `a` is refused here. The
  // checks above return before the name is added, so they leave nothing behind to remove.
  if (!expanding_.addnode(expanding)) {
    report_loop(module->name);
    return 1;
  }
  const int errors = expand(*module, request);
  // Taken off again so that a module reached twice by separate ways, such as two words of one
  // alias, does not pass for a loop.
  expanding_.delnode(expanding);
  return errors == 0 && request.run_programs ? run_program(module->definition, request) : errors;
}

std::optional<Module> Modules::find(const std::string& name) const {
  const auto fetch = [&](const std::string& key) {
    return definitions_ ? definitions_->mydbm_fetch(key) : nullptr;
  };
  std::string key = name;
  MaybeString wanted;
  // A full name in the modules file wins over a path in the repository, and a path wins over a
  // part of a module. An empty name is kept from the path lookup, where it would stand for the
  // root.
  if (!fetch(name) && !name.empty()) {
    if (auto definition = definition_of_path(name)) return Module{name, std::move(*definition)};
    std::string_view rest = name;
    // `proj/src/a.c` gives the key `proj` and the wanted part `src/a.c`. A name without a slash
    // yields itself as the key and is reported as not found below.
    key = take_until(rest, "/");
    wanted = rest;
  }
  const std::string* value = fetch(key);
  if (!value) {
    error("cannot find module `%s' - ignored", name.c_str());
    return std::nullopt;
  }
  std::optional<ModuleDefinition> definition = parse_module_definition(name, *value);
  if (!definition) return std::nullopt;
  if (!definition->module_dir) definition->module_dir = key;
  // A part is looked for in the module's own directory, so the `&` modules do not apply. A module
  // without words keeps them, as they are all it has.
  if (wanted && !definition->words.empty()) definition->submodules.clear();
  return Module{name, std::move(*definition), wanted};
}

int Modules::expand(const Module& module, const ModuleRequest& request) {
  const ModuleDefinition& definition = module.definition;
  // Held for its destructor, which restores the current directory on each way out, whatever the
  // procedure or enter_container changed.
  const saved_dir start;
  if (definition.words.empty()) return expand_container(module, request);
  int errors = definition.alias ? expand_alias(module, request) : call_procedure(module, request);
  if (!request.local && !definition.local) errors += expand_submodules(module, request);
  // For a module with a directory, the files land where the procedure left off. The `&` modules
  // expanded in between do not disturb this, since do_module returns to the directory it started
  // from.
  if (errors == 0 && request.type == ModuleType::checkout && request.run_programs) {
    record_program(checkin_prog_file, definition.programs.checkin);
    record_program(update_prog_file, definition.programs.update);
  }
  return errors;
}

int Modules::expand_alias(const Module& module, const ModuleRequest& request) {
  int errors = 0;
  for (const std::string& word : module.definition.words) {
    // Reported and passed over without adding to the errors; longer loops are refused in
    // do_module, which counts them.
    if (word == module.name) {
      report_loop(word);
    } else {
      errors += do_module(word, request);
    }
  }
  return errors;
}

int Modules::expand_container(const Module& module, const ModuleRequest& request) {
  // A directory is made only for a checkout or an export that also runs programs. Other requests
  // visit the parts from where they stand.
  if (!request.run_programs || !writes_files(request)) return expand_submodules(module, request);
  const std::string directory = container_directory(module, request);
  if (!may_make_container(directory, request)) return 1;
  // Nothing is made under -n, so the parts tell what they would do within the directory.
  if (settings().noexec && is_missing(directory)) {
    return expand_submodules(module, request, directory);
  }
  return enter_container(directory, request) ? expand_submodules(module, request) : 1;
}

int Modules::expand_submodules(const Module& module, ModuleRequest request, MaybeString within) {
  // The request is a copy, so the caller's stays as it was. The -d directory belongs to the module
  // as a whole: the parts get either the unmade directory or none.
  request.within_unmade = within.has_value();
  request.where = std::move(within);
  request.shorten = false;
  int errors = 0;
  for (const std::string& name : module.definition.submodules) {
    // An `&` with nothing behind it, as in `lib & &b`, leaves an empty name. It is reported but
    // not counted as an error.
    if (name.empty()) {
      error("Mal-formed %c option for module %s - ignored", '&', module.name.c_str());
    } else {
      errors += do_module(name, request);
    }
  }
  return errors;
}

}  // namespace zeb
