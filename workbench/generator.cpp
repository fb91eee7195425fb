#include "workbench/generator.h"

#include <span>
#include <string>

#include "platform/files.h"
#include "workbench/desk.h"
#include "workbench/file_questions.h"
#include "workbench/frame.h"
#include "workbench/hex_entry.h"

namespace quarn {
namespace {

// One question of the dialogue. The first questions of a kind open the status pane afresh, the
// later ones only clear it; integers and reals are read by their own routines.
struct Question {
  bool freshPane;
  std::string_view prompt;
  std::int16_t SignalParameters::*integer;
  double SignalParameters::*real;
};

constexpr Question Integer(bool fresh, std::string_view prompt, std::int16_t SignalParameters::*field) {
  return {fresh, prompt, field, nullptr};
}
constexpr Question Real(bool fresh, std::string_view prompt, double SignalParameters::*field) {
  return {fresh, prompt, nullptr, field};
}

using P = SignalParameters;
constexpr std::string_view kF0 = " Enter f0 (0):  ", kF1 = " Enter f1 (255):  ",
                           kFi = " Enter fi (0):  ", kA = " Enter A  (1):  ", kFm = " Enter fm (0):  ",
                           kFa = " Enter fa (0):  ", kM = " Enter m  (0):  ", kT = " Enter T  (255):  ",
                           kN = "   Enter signal end (255):";

constexpr Question kAmQuestions[] = {
    Integer(true, kF0, &P::f0), Integer(true, kFi, &P::fi),  Real(true, kA, &P::A),
    Integer(false, kFm, &P::fm), Real(false, kM, &P::m),     Integer(false, kT, &P::T),
    Integer(false, kN, &P::N)};
constexpr Question kFmQuestions[] = {
    Integer(true, kF0, &P::f0), Integer(true, kFi, &P::fi),  Real(true, kA, &P::A),
    Integer(false, kFa, &P::fa), Real(false, kM, &P::m),     Integer(false, kT, &P::T),
    Integer(false, kN, &P::N)};
constexpr Question kLfmQuestions[] = {
    Integer(true, kF0, &P::f0), Integer(false, kF1, &P::f1), Integer(true, kFi, &P::fi),
    Real(true, kA, &P::A),       Integer(false, kT, &P::T),  Integer(false, kN, &P::N)};

// Every question offers its own default, not the value typed last time.
constexpr SignalParameters kDefaults{};

void Ask(Desk& desk, const Question& question, SignalParameters& parameters) {
  if (question.freshPane)
    OpenPane(desk, kStatusPane);
  else
    ClearWindow(desk.screen);
  WriteAt(desk, 1, 1, question.prompt);
  GoTo(desk.screen, 7, 2);
  if (question.integer != nullptr)
    parameters.*question.integer = ReadInteger(desk, kDefaults.*question.integer);
  else
    parameters.*question.real = static_cast<double>(ReadReal(desk, kDefaults.*question.real));
}

// False when the user left with Esc after a refusal, or the input ended.
bool ReadParameters(Desk& desk, std::span<const Question> questions, SignalParameters& parameters) {
  for (;;) {
    for (const Question& question : questions) {
      Ask(desk, question, parameters);
      if (InputEnded(desk)) return false;
    }
    std::string_view fault = SignalParameterFault(parameters);
    if (fault.empty()) return true;
    // The buffer holds 4097 words: a refused signal is asked for again, never cut to fit.
    OpenPane(desk, kStatusPane);
    ReportFailure(desk, fault);
    WriteAt(desk, 1, 3, " Any key: again, Esc: menu");
    // The message stays in the pane after Esc, as every refusal's does.
    if (ReadKey(desk) == 27 || InputEnded(desk)) return false;
  }
}

void SaveSignal(Desk& desk) {
  GeneratorState& generator = desk.generator;
  const int N = generator.parameters.N;
  OpenPane(desk, kStatusPane);
  // Compared with N, not with the file's 4 (N + 1) bytes; a write that still runs out of room
  // fails whole and is reported as any failed write.
  if (N > ShowFreeOnDisk(desk)) {
    ReportDiskFull(desk);
    return;
  }
  OpenPane(desk, kStatusPane);
  std::string name = AskFileName(desk, "signal.dat");
  if (InputEnded(desk)) return;
  if (!OverwriteAllowed(desk, name)) return;
  IoError error;
  if (name.empty() ||
      !WriteWholeFile(name, SignalFileBytes(generator.signal, N), error, ReaderWait::FailAtOnce)) {
    OpenPane(desk, kStatusPane);
    ReportFailure(desk, " Error file name or type");
    return;
  }
  OpenPane(desk, kStatusPane);
}

void Generate(Desk& desk, SignalKind kind, std::span<const Question> questions) {
  GeneratorState& generator = desk.generator;
  if (!ReadParameters(desk, questions, generator.parameters)) return;
  GenerateSignal(kind, generator.parameters, generator.signal);
  SaveSignal(desk);
}

}  // namespace

void AmItem(Desk& desk) { Generate(desk, SignalKind::kAM, kAmQuestions); }
void FmItem(Desk& desk) { Generate(desk, SignalKind::kFM, kFmQuestions); }
void LfmItem(Desk& desk) { Generate(desk, SignalKind::kLFM, kLfmQuestions); }

}  // namespace quarn
