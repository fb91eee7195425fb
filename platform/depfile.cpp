// The make rule of a run and its file. The escapes are those make and ninja's depfile reader both
// undo: a backslash before a blank or "#", and "$$" for "$".
#include "platform/depfile.h"

#include <set>

#include "platform/program.h"

namespace quarn {

bool TakeDepfileOption(int& argc, char**& argv, DepfileRequest& request, std::string& problem) {
  // A bare --depfile takes no value: the argument after it is the command tail's.
  if (TakeLeadingOption(argc, argv, "--depfile")) {
    request.wanted = true;
    return true;
  }
  std::optional<std::string> name = TakeLeadingOptionValue(argc, argv, "--depfile");
  if (!name) return true;
  request.wanted = true;
  request.name = *name;
  if (!request.name.empty()) return true;
  problem = "--depfile= names no file";
  return false;
}

std::string MakeEscaped(std::string_view path) {
  std::string escaped;
  for (char c : path) {
    if (c == ' ' || c == '\t' || c == '#') escaped += '\\';
    if (c == '$') escaped += '$';
    escaped += c;
  }
  return escaped;
}

std::string DepfileText(const std::vector<std::string>& targets, const std::vector<std::string>& dependencies) {
  std::vector<std::string> listed;
  std::set<std::string> seen;
  for (const std::string& dependency : dependencies)
    if (seen.insert(dependency).second) listed.push_back(dependency);
  std::string text;
  for (std::size_t i = 0; i < targets.size(); ++i) text += (i == 0 ? "" : " ") + MakeEscaped(targets[i]);
  text += ':';
  for (const std::string& dependency : listed) text += " " + MakeEscaped(dependency);
  text += '\n';
  // The first dependency is the file the run was asked for: without it the run fails, as it should.
  for (std::size_t i = 1; i < listed.size(); ++i) text += MakeEscaped(listed[i]) + ":\n";
  return text;
}

std::string DefaultDepfileName(std::string_view name, DepfileDefault form) {
  if (form == DepfileDefault::ExtensionKept) return std::string(name) + ".d";
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  return std::string(hasExtension ? name.substr(0, dot) : name) + ".d";
}

bool WriteDepfile(const DepfileRequest& request, const std::vector<std::string>& outputs,
                  const std::vector<std::string>& dependencies, IoError& error, DepfileDefault form) {
  if (!request.wanted) return true;
  std::vector<std::string> targets;
  std::string name = request.name;
  for (const std::string& output : outputs) {
    if (IsNullDevice(output)) continue;
    if (name.empty()) name = DefaultDepfileName(output, form);
    targets.push_back(ExistingPath(output));
  }
  if (targets.empty()) return true;
  return WriteWholeFile(name, DepfileText(targets, dependencies), error);
}

}  // namespace quarn
