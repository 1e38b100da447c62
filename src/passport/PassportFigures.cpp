#include "passport/PassportFigures.h"

#include "flash/SignalCheck.h"
#include "intergreen/IntergreenText.h"
#include "model/Project.h"
#include "model/Timeline.h"
#include "model/Trends.h"
#include "passport/DataScript.h"
#include "passport/ScriptText.h"
#include "platform/Cp1251.h"

namespace tralcon {

using script::N;
using script::Quoted;
using script::TLines;

namespace {

std::string Durations(const TStateDurations& d) {
    return N(d.GreenBlink) + ", " + N(d.Yellow) + ", " + N(d.LeadingRed) + ", " + N(d.RedYellow) +
           ", " + N(d.LeadingGreen);
}

// What the catalogue lets an output carry.
const char* OutputKindText(const TModelOutput* o) {
    if ((o->Flags & ofUniversal) == ofUniversal)
        return "универсальный";
    if (o->Flags & ofRed)
        return "красный";
    if (o->Flags & ofGreen)
        return "зеленый";
    return "желтый";
}

// The sections of the phase sequence: 0 the working sequence, 1 the steps
// into the call sequence, 2 the call phases and the steps after them.
int SectionOf(const TProject& p, int row) {
    const TRowLocation loc = p.LocateRow(row, true, -1);
    if (loc.Entry)
        return 1;
    return p.CallPhaseList().Contains(loc.Phase) ? 2 : 0;
}

void Findings(TLines& out, const std::vector<TFinding>& findings) {
    int i = 0;
    for (const TFinding& f : findings)
        out.Line("CheckList[" + N(i++) + "] = new CheckLine(" +
                 N(f.Level == TFindingLevel::Error     ? 0
                   : f.Level == TFindingLevel::Warning ? 1
                                                       : 2) +
                 ", " + Quoted(f.Text) + ");");
}

// The window's columns as texts, so that the passport reads as the window:
// from, to, programmed, required, how it was found, and whether it is short.
void Intergreens(TLines& out, const TIntergreenMatrix& m, int generalMin) {
    out.Line("Intergreen.Done = 1;");
    out.Line("Intergreen.Method = " + Quoted(MethodCaption(m.Method)) + ";");
    out.Line("Intergreen.Scale = " + Quoted(ScaleText(m, generalMin)) + ";");
    int i = 0;
    for (const TIntergreenEntry& e : m.Entries)
        out.Line("IntergreenList[" + N(i++) + "] = new IntergreenLine(" + Quoted(e.From) + ", " +
                 Quoted(e.To) + ", " + Quoted(ProgrammedText(e)) + ", " +
                 Quoted(e.Need.HasGeometry ? std::to_string(e.Need.Required) : "—") + ", " +
                 Quoted(IntergreenHow(e, generalMin)) + ", " + N(e.Short() ? 1 : 0) + ");");
}

} // namespace

std::string FiguresScriptText(const TProject& p, const TPassportTitle& title,
                              const std::vector<TFinding>* findings,
                              const TPassportChanges* changes,
                              const TIntergreenMatrix* intergreen) {
    TLines out;
    out.Line("Title.Organisation = " + Quoted(title.Organisation) + ";");
    out.Line("Title.Engineer = " + Quoted(title.Engineer) + ";");
    out.Line("Title.Revision = " + Quoted(title.Revision) + ";");
    out.Line("Title.SourceFile = " + Quoted(title.SourceFile) + ";");

    // The options and the start-up: yellow flashing, all red, then (unless
    // the quick start skips them) the steps into the first phase.
    const std::uint8_t options = p.ProjectOptions();
    out.Line("Options.RedBlink = " + N(options & 1 ? 1 : 0) + ";");
    out.Line("Options.QuickStart = " + N(options & 2 ? 1 : 0) + ";");
    out.Line("Options.QuickCall = " + N(options & 4 ? 1 : 0) + ";");
    out.Line("Options.CallPhases = " + N(p.CallPhasesEnabled() ? 1 : 0) + ";");
    const TPhase* allRed = p.AllRedPhase();
    out.Line("StartUp.YellowFlash = " + N(p.Config().YBTime) + ";");
    out.Line("StartUp.AllRed = " + N(p.AllRedTime()) + ";");
    out.Line("StartUp.Steps = " +
             N(allRed != nullptr && !(options & 2) ? allRed->TransitionLength() : 0) + ";");

    // Each signal row's durations as the transitions use them.
    for (int row = 0; row < p.TrendCount(); ++row)
        out.Line("SignalFigures[" + N(row) + "] = new SignalFigure(" +
                 Durations(StateDurations(*p.TrendAt(row))) + ");");

    // The rows of the expanded sequence: section and step number.
    for (int row = 0; row < p.RowCount(true); ++row)
        out.Line("StepInfo[" + N(row) + "] = new StepFigure(" + N(SectionOf(p, row)) + ", " +
                 Quoted(p.RowStepText(row, true)) + ");");

    // Each cycle as it runs: its phases' durations, the time of its
    // transitions, the cycle time and the call sequence's time.
    for (int c = 0; c < p.CycleList().Count(); ++c) {
        const TTimeline line = BuildTimeline(p, c);
        int transitions = 0;
        std::string phases;
        for (const TTimelineStep& step : line.Working) {
            if (step.Phase)
                phases += (phases.empty() ? "" : ", ") + N(step.Duration);
            else
                transitions += step.Duration;
        }
        out.Line("CycleFigures[" + N(c + 1) + "] = new CycleFigure(" +
                 Quoted(CycleDisplayName(p.CycleAt(c), c)) + ", " + N(line.WorkingLength()) + ", " +
                 N(transitions) + ", " + N(line.CallLength()) + ", [" + phases + "]);");
    }

    // What each controller output can carry.
    for (int c = 0; c < p.ControllerList().Count(); ++c) {
        const TModel* model = p.ControllerList()[c]->Model;
        std::string kinds;
        for (int o = 0; model != nullptr && o < model->ModelOutputCount(); ++o)
            kinds += std::string(o ? ", " : "") + Quoted(OutputKindText(model->ModelOutputAt(o)));
        out.Line("OutputKinds[" + N(c) + "] = [" + kinds + "];");
    }

    if (findings) {
        out.Line("Check.Done = 1;");
        Findings(out, *findings);
    }
    if (intergreen)
        Intergreens(out, *intergreen, p.Config().Check.IntergreenMin);
    if (changes) {
        out.Line("Changes.Since = " + Quoted(changes->Since) + ";");
        int i = 0;
        for (const std::string& line : changes->Lines)
            out.Line("ChangeList[" + N(i++) + "] = " + Quoted(line) + ";");
    }
    return ToCp1251(out.Text());
}

} // namespace tralcon
