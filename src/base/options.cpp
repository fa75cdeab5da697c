#include "base/options.h"

#include "base/messages.h"

namespace zeb {

OptionParser::OptionParser(Arguments words, const char* letters, const option* long_options,
                           Complaints complaints)
    : words_(std::move(words)), letters_(letters), long_options_(long_options) {
  for (std::string& word : words_) argv_.push_back(word.data());
  argv_.push_back(nullptr);
  optind = 0;
  opterr = complaints == Complaints::printed ? 1 : 0;
}

int OptionParser::next() {
  long_index_ = -1;
  const int code = getopt_long(static_cast<int>(words_.size()), argv_.data(), letters_,
                               long_options_, &long_index_);
  position_ = optind;
  value_ = optarg ? MaybeString(optarg) : std::nullopt;
  return code == -1 ? 0 : code;
}

const option* OptionParser::long_option() const {
  return long_index_ < 0 ? nullptr : &long_options_[long_index_];
}

Arguments OptionParser::option_words() const {
  return {argv_.begin() + 1, argv_.begin() + position_};
}

Arguments OptionParser::operands() const { return {argv_.begin() + position_, argv_.end() - 1}; }

CommandOptions::CommandOptions(const Arguments& words, const char* letters,
                               std::string_view usage_text, const option* long_options)
    : OptionParser(words, letters, long_options), usage_text_(usage_text) {
  if (words.empty()) usage(usage_text_);
}

int CommandOptions::next() {
  const int code = OptionParser::next();
  if (code == '?') usage(usage_text_);
  return code;
}

int CommandOptions::next(bool& local) {
  int code = next();
  for (; code == 'l' || code == 'R'; code = next()) local = code == 'l';
  return code;
}

}  // namespace zeb
