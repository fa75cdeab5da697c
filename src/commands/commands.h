// The commands. Each takes its words, beginning with the command word as it was typed, and returns
// the number of errors. Given no words at all, it prints its usage text and ends the program.
#pragma once

#include "base/strings.h"

namespace zeb {

int add(const Arguments& args);
int admin(const Arguments& args);
int annotate(const Arguments& args);
int checkout(const Arguments& args);  ///< Also export.
int commit(const Arguments& args);
int diff(const Arguments& args);
int edit(const Arguments& args);
int editors(const Arguments& args);
int history(const Arguments& args);
int import(const Arguments& args);
int init(const Arguments& args);
int login(const Arguments& args);
int logout(const Arguments& args);
int patch(const Arguments& args);  ///< rdiff.
int release(const Arguments& args);
int rtag(const Arguments& args);
int unedit(const Arguments& args);
int update(const Arguments& args);
int watch(const Arguments& args);
int watchers(const Arguments& args);
int zeblog(const Arguments& args);
int zebremove(const Arguments& args);
int zebstatus(const Arguments& args);
int zebtag(const Arguments& args);

}  // namespace zeb
