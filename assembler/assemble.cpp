// The driver of quarnmac: the start-up, the two passes over every module of the source, and the
// end of the run. Pass 1 only sizes the sections and values the symbols; everything the user sees
// comes from pass 2.
#include "assembler/assembler.h"
#include "assembler/editor_run.h"

namespace quarn {
namespace {

bool OpenOutputs(Assembler& as) {
  IoError error;
  if (!CreateOutput(as.object.file, as.objectName, error) ||
      !CreateOutput(as.listing.file, as.listingName, error)) {
    WriteLine(as.console, IoErrorText(error));
    return false;
  }
  as.listing.toNullDevice = IsNullDevice(as.listingName);
  as.temp = OpenLockedWorkFile(as.tempLock);
  if (as.temp == nullptr) {
    WriteLine(as.console, IoErrorText(SystemError("$TEMP.DAT")));
    return false;
  }
  if (!OpenMacroStore(as)) {
    WriteLine(as.console, IoErrorText(SystemError("$NLIB.DAT")));
    return false;
  }
  return true;
}

void ReleaseWorkFiles(Assembler& as) {
  if (as.temp != nullptr) std::fclose(as.temp);
  as.temp = nullptr;
  CloseMacroStore(as);
  DeleteWorkFile(as.tempLock);
  DeleteWorkFile(as.macroStoreLock);
}

void CloseAllLevels(Assembler& as) {
  for (int level = 0; level < kSourceLevels; ++level) CloseSourceLevel(as, level);
  as.level = 0;
  as.copyPending = false;
}

// One module of one pass: its lines up to END or the end of the main source.
void AssembleModule(Assembler& as) {
  if (!IsPass2(as)) {
    ResetModule(as);
  } else {
    StartModulePass2(as);
  }
  StartModuleMacros(as);
  while (!as.fatal && ReadSourceLine(as)) {
    ProcessStatement(as);
    FinishLine(as);
    EnterPendingCopy(as);
    LeaveEndedCopies(as);
    if (as.endSeen || SourceAtEnd(as)) break;
  }
  FlushMacroStore(as);
  if (!IsPass2(as)) {
    EndModulePass1(as);
  } else {
    EndModulePass2(as);
  }
}

bool RunPass(Assembler& as, Pass pass) {
  as.pass = pass;
  as.missingMembers.clear();
  CloseAllLevels(as);
  if (!OpenSourceLevel(as, 0, as.sourceName)) {
    WriteLine(as.console, "Unable to open " + as.sourceName);
    return false;
  }
  as.levels[0].marker = ' ';
  if (IsPass2(as) && !as.firstModule) {
    if (std::fflush(as.temp) != 0) FailWorkFile(as, "$TEMP.DAT");
    std::rewind(as.temp);
  }
  while (!as.fatal && !SourceAtEnd(as)) AssembleModule(as);
  return !as.fatal;
}

}  // namespace

void StartStatement(Assembler& as) {
  Statement& statement = as.statement;
  statement.listThisLine = true;
  statement.selfListed = false;
  statement.form = ValueForm::None;
  statement.value = Value{};
  statement.hasLabel = false;
}

void ProcessStatement(Assembler& as) {
  StartStatement(as);
  if (as.statement.line[1] == '*') return;
  StartLine(as);
  MacroKeyword keyword;
  {
    // A definition line is only stored: what its field scan found is not reported.
    DroppedDiagnostics fieldScan(as.statement);
    ScanFields(as);
    keyword = KeywordOf(as.statement.token);
    if (!as.definitionOpen && keyword != MacroKeyword::Macro) fieldScan.Keep();
  }
  if (as.definitionOpen) {
    // A definition without a name is listed but neither stored nor assembled.
    if (as.macros.open >= 0) StoreDefinitionLine(as, as.macros.open);
    if (keyword == MacroKeyword::End) CloseDefinition(as);
    return;
  }
  if (keyword == MacroKeyword::Macro) {
    OpenDefinition(as);
    if (as.editor != nullptr) KeepMacro(as, CurrentPlace(as, 1));
    return;
  }
  DispatchStatement(as);
}

// A macro named like an opcode hides it; a name found in neither table may still be a member of a
// macro library.
void DispatchStatement(Assembler& as) {
  const Token& opcode = as.statement.token;
  bool named = opcode.kind == TokenKind::Symbol;
  if (opcode.kind == TokenKind::Separator) {
    DefineLabel(as);
    as.statement.form = ValueForm::Location;
    return;
  }
  if (named) {
    int macro = FindMacro(as, opcode.name);
    if (macro >= 0) {
      ExpandMacro(as, macro);
      return;
    }
  }
  const OpcodeEntry* entry = named ? LookUpOpcode(as.opcodes, opcode.name) : nullptr;
  if (entry != nullptr && entry->isDirective) {
    ProcessDirective(as, entry->directive);
    DefineLabel(as);
    return;
  }
  if (entry != nullptr) {
    if (IsPass2(as)) {
      AssembleInstruction(as, *entry);
    } else {
      DefineLabel(as);
      as.location = static_cast<std::uint16_t>(as.location + InstructionSize(*entry));
    }
    return;
  }
  if (named) {
    int macro = LookUpLibraryMacro(as, opcode.name);
    if (macro >= 0) {
      ExpandMacro(as, macro);
      return;
    }
  }
  DefineLabel(as);
  RecordDiagnostic(as, kInvalidOpcode);
}

void FinishLine(Assembler& as) {
  Statement& statement = as.statement;
  if (IsPass2(as) && !statement.selfListed &&
      ((statement.listThisLine && as.listing.enabled) || statement.diagnosticCount > 0))
    ListLine(as, true, statement.form, as.location, statement.value);
  WriteRedefinitionNotices(as);
  if (IsPass2(as)) ListDiagnostics(as);
}

void FailWorkFile(Assembler& as, std::string_view name) {
  if (!as.fatal) WriteLine(as.console, IoErrorText(SystemError(name)));
  as.fatal = true;
}

// The run once its work files are held: the outputs, both passes, the end.
int RunWithWorkFiles(Assembler& as) {
  ObjectWriter& object = as.object;
  Listing& listing = as.listing;
  IoError error;
  if (!OpenSourceLevel(as, 0, as.sourceName)) {
    WriteLine(as.console, "Unable to open " + as.sourceName);
    ReleaseWorkFiles(as);
    return 2;
  }
  CloseAllLevels(as);
  if (!OpenOutputs(as)) {
    AbandonOutput(object.file);
    AbandonOutput(listing.file);
    ReleaseWorkFiles(as);
    return 2;
  }
  RebuildOpcodeTable(as.opcodes);
  ResetSymbols(as.module.symbols);

  as.firstModule = true;
  bool completed = RunPass(as, Pass::One);
  // Instruction names withdrawn in pass 1 must be back when pass 2 starts.
  RebuildOpcodeTable(as.opcodes);
  completed = completed && RunPass(as, Pass::Two);
  CloseAllLevels(as);
  ReleaseWorkFiles(as);

  if (!completed) {
    AbandonOutput(object.file);
    AbandonOutput(listing.file);
    return 2;
  }
  if (!CommitOutput(object.file, error) || !CommitOutput(listing.file, error)) {
    WriteLine(as.console, IoErrorText(error));
    AbandonOutput(listing.file);
    return 2;
  }
  if (as.debug.on && !WriteDebugRecords(as)) return 2;
  return as.anyErrors ? 1 : 0;
}

int RunAssembler(Assembler& as, std::string_view commandTail) {
  WriteLine(as.console, kAssemblerBanner);
  WriteLine(as.console, "");
  if (!RunFileDialogue(as, commandTail) || !FilesAreDistinct(as)) return 2;

  // The work files have fixed names: hold them for the whole run so that a second run in this
  // directory waits instead of writing over ours.
  IoError error;
  if (!LockWorkFile(as.tempLock, "$TEMP.DAT", error) ||
      !LockWorkFile(as.macroStoreLock, "$NLIB.DAT", error)) {
    WriteLine(as.console, IoErrorText(error));
    DeleteWorkFile(as.tempLock);
    return 2;
  }
  return RunWithWorkFiles(as);
}

int RunEditorAssembly(Assembler& as, EditorRun& run, std::string_view sourcePath) {
  as.editor = &run;
  as.sourceName = std::string(sourcePath);
  as.listingName = as.objectName = "NUL";
  IoError error;
  if (!HoldMemoryWorkFile(as.tempLock, "$TEMP.DAT", error) ||
      !HoldMemoryWorkFile(as.macroStoreLock, "$NLIB.DAT", error)) {
    WriteLine(as.console, IoErrorText(error));
    DeleteWorkFile(as.tempLock);
    return 2;
  }
  return RunWithWorkFiles(as);
}

}  // namespace quarn
