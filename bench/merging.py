"""What the merge benches share: a driver that merges with zeb's engine, and git merge-file."""

import subprocess

# Reads triples of counted texts on standard input, and writes each merge's status and result.
DRIVER = r"""
#include <iostream>
#include <iterator>
#include "diff/diff.h"

static bool read_text(std::string& text) {
  std::size_t size = 0;
  if (!(std::cin >> size) || std::cin.get() != '\n') return false;
  text.resize(size);
  return static_cast<bool>(std::cin.read(text.data(), static_cast<std::streamsize>(size)));
}

int main() {
  std::string mine, older, yours;
  while (read_text(mine) && read_text(older) && read_text(yours)) {
    zeb::StringSink out;
    const int status = zeb::merge_texts({"mine", mine}, {"older", older}, {"yours", yours}, out);
    const std::string merged = out.take();
    std::cout << status << ' ' << merged.size() << '\n' << merged;
  }
}
"""


def build_driver(source_tree, build, scratch):
    source = scratch / "driver.cpp"
    source.write_text(DRIVER)
    program = scratch / "driver"
    libraries = [build / f"libzeb_{name}.a" for name in ("diff", "platform", "base", "platform")]
    subprocess.run(["g++", "-std=c++20", "-O2", f"-I{source_tree / 'src'}", source,
                    source_tree / "src/platform/hosts/posix.cpp", *libraries, "-lmd", "-lz",
                    "-o", program], check=True)
    return program


def zeb_merges(driver, triples):
    """The status and the text of zeb's merge of each (mine, older, yours)."""
    request = b"".join(b"%d\n%s" % (len(text), text) for texts in triples for text in texts)
    answer = subprocess.run([driver], input=request, stdout=subprocess.PIPE, check=True).stdout
    results = []
    for _ in triples:
        header, answer = answer.split(b"\n", 1)
        status, size = map(int, header.split())
        results.append((status, answer[:size]))
        answer = answer[size:]
    return results


def git_merge(scratch, texts):
    names = [scratch / name for name in ("mine", "older", "yours")]
    for name, text in zip(names, texts):
        name.write_bytes(text)
    result = subprocess.run(["git", "merge-file", "-p", "-q", *names], stdout=subprocess.PIPE)
    return result.returncode, result.stdout
