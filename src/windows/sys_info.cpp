/*
 * Turns the text a registry entry holds into a program path and a command line, without touching
 * the registry or the disk.
 */
#include "windows/sys_info.h"

namespace pd {

namespace {
TextView TrimBlanks(TextView t) {
  while (!t.empty() && (t.front() == u' ' || t.front() == u'\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == u' ' || t.back() == u'\t')) t.remove_suffix(1);
  return t;
}

Text Quoted(TextView t) {
  Text quoted;
  quoted.reserve(t.size() + 2);
  quoted.push_back(u'"');
  quoted.append(t);
  quoted.push_back(u'"');
  return quoted;
}
}  // namespace

ProgramCommand ProgramCommandOf(TextView command) {
  TextView trimmed = TrimBlanks(command);
  if (trimmed.empty()) return {};
  if (trimmed.front() == u'"') {
    std::size_t close = trimmed.find(u'"', 1);
    // With no closing quote the whole rest is the path: "C:\a b.exe gives C:\a b.exe, quoted anew
    // on both sides for the command line.
    if (close == TextView::npos) return {Text(trimmed.substr(1)), Quoted(trimmed.substr(1))};
    Text path(trimmed.substr(1, close - 1));
    if (path.empty()) return {};
    // The command line keeps its own quotes and arguments.
    return {path, Text(trimmed)};
  }
  return {Text(trimmed), Quoted(trimmed)};
}

Text SysInfoInFolder(TextView folder) { return Text(folder) + u"\\MSINFO32.EXE"; }

}  // namespace pd
