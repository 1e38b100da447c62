#include "model/Project.h"

#include "model/Errors.h"

namespace tralcon {

TProject::TProject(const TConfiguration& config)
    : FConfig(&config), FFlashCycle(std::make_unique<TCycle>("ЖМ")),
      FOffCycle(std::make_unique<TCycle>("ОС")) {
    OnTrendGroupChanged = [this](TTrendGroup* group, bool created) {
        TrendGroupChanged(group, created);
    };
    OnTimesChanged = [this] { RecalcTransitions(); };
    NewProject();
}

TProject::~TProject() {
    OnTrendGroupChanged = nullptr;
    OnTimesChanged = nullptr;
    FreeContent();
}

void TProject::FreeContent() {
    // Items before the objects they name: each item gives its reference back.
    FYearPlan.reset();
    FWeekPlanList.Clear();
    FDayPlanList.Clear();
    FCycleList.Clear();
    // Phases before directions, so no phase needs updating any more; the
    // directions release their outputs while the controllers still exist.
    FPhaseList.Clear();
    FCallPhaseList.Clear();
    FAllRedPhaseList.Clear();
    ClearTrendGroups();
    FControllerList.Clear();
}

// ---- New project -----------------------------------------------------------------

void TProject::NewProject() {
    FreeContent();
    ResetPhases();
    ClearCycles();
    FProjectName = kDefaultProjectName;
    FSystemID = 1;
    ResetPlansAndOptions();
}

void TProject::NewProject(const TModel* model) {
    NewProject();
    CreateController(model);
}

void TProject::ResetPlansAndOptions() {
    FYearPlan.reset();
    FWeekPlanList.Clear();
    FDayPlanList.Clear();
    ClearDayPlans();
    ClearWeekPlans();
    CreateYearPlan();
    FProjectOptions = 0;
    SetAllRedTime(3);
}

// ---- Controllers -----------------------------------------------------------

TController* TProject::CreateController(const TModel* model) {
    if (model == nullptr)
        return nullptr;
    auto* c = new TController(model);
    FControllerList.Add(c);
    return c;
}

TController* TProject::CreateController(std::int32_t modelID, std::uint8_t flags) {
    auto* c = new TController(*FConfig, modelID, flags);
    FControllerList.Add(c);
    return c;
}

TController* TProject::ControllerAt(int i) const {
    if (i < 0 || i >= FControllerList.Count())
        return nullptr;
    return FControllerList.Items(i);
}

bool TProject::CanDeleteController(int i) const {
    return FControllerList.Count() > 1 && i >= 0 && i < FControllerList.Count() &&
           FControllerList.Items(i)->ControllerIsFree();
}

bool TProject::DeleteController(int i) {
    // A bound output would leave its direction pointing at a freed output.
    if (!CanDeleteController(i))
        return false;
    FControllerList.Delete(i);
    return true;
}

std::string TProject::ChangeControllerModel(int i, const TModel* model) {
    TController* c = ControllerAt(i);
    if (c == nullptr || model == nullptr)
        return "Нет такого контроллера или модели";
    if (c->Model == model)
        return {};
    // A bound output moves to the new model's output of the same name (its
    // colour list and number: "1к", "2у"), wherever that stands in the list.
    auto same = [model](const TModelOutput* old) -> int {
        const std::string name = ModelOutputName(old);
        for (int k = 0; k < model->ModelOutputCount(); ++k)
            if (ModelOutputName(model->ModelOutputAt(k)) == name)
                return k;
        return -1;
    };
    std::vector<int> target(static_cast<std::size_t>(c->Outputs.Count()), -1);
    std::string misfits;
    for (int k = 0; k < c->Outputs.Count(); ++k) {
        const TControllerOutput* o = c->ControllerOutputAt(k);
        if (o->Owner == nullptr)
            continue;
        target[static_cast<std::size_t>(k)] = same(o->ModelOutput);
        if (target[static_cast<std::size_t>(k)] >= 0)
            continue;
        if (!misfits.empty())
            misfits += ", ";
        misfits += ModelOutputName(o->ModelOutput) + " (направление " +
                   std::to_string(FTrendGroupList.IndexOf(o->Owner) + 1) + ")";
    }
    if (!misfits.empty())
        return "У модели " + model->Caption + " (" + std::to_string(model->ModelOutputCount()) +
               " выходов) нет выходов, к которым подключены направления контроллера " +
               std::to_string(i + 1) + ": " + misfits +
               ". Переключите эти направления на другие выходы или выберите другую модель.";
    // Bound outputs keep their objects, so the directions' bindings stay.
    std::vector<TControllerOutput*> outputs(static_cast<std::size_t>(model->ModelOutputCount()));
    for (int k = c->Outputs.Count() - 1; k >= 0; --k) {
        const int to = target[static_cast<std::size_t>(k)];
        if (to < 0) {
            c->Outputs.Delete(k);
            continue;
        }
        TControllerOutput* o = c->Outputs.Extract(k);
        o->ModelOutput = model->ModelOutputAt(to);
        outputs[static_cast<std::size_t>(to)] = o;
    }
    for (int k = 0; k < model->ModelOutputCount(); ++k) {
        TControllerOutput*& o = outputs[static_cast<std::size_t>(k)];
        if (o == nullptr)
            o = new TControllerOutput(c, model->ModelOutputAt(k));
        c->Outputs.Add(o);
    }
    c->Model = model;
    return {};
}

bool TProject::HasFreeOutput() const {
    for (const TController* c : FControllerList)
        for (const TControllerOutput* o : c->Outputs)
            if (o->Owner == nullptr)
                return true;
    return false;
}

TControllerOutput* TProject::FindFreeOutput(int slot) const {
    static constexpr std::uint8_t forRed[] = {ofRed, ofYellow, ofGreen};
    static constexpr std::uint8_t forGreen[] = {ofGreen, ofYellow, ofRed};
    static constexpr std::uint8_t forOther[] = {ofYellow, ofRed, ofGreen};
    const std::uint8_t* order = slot == 0 ? forRed : (slot == 2 ? forGreen : forOther);
    for (int k = 0; k < 3; ++k) {
        const std::uint8_t capability = order[k];
        for (TController* c : FControllerList)
            for (TControllerOutput* o : c->Outputs)
                if (o->Owner == nullptr && (o->ModelOutput->Flags & capability) == capability)
                    return o;
    }
    return nullptr;
}

std::string TProject::OutputName(const TControllerOutput* o) const {
    if (o == nullptr)
        return {};
    std::string name = ModelOutputName(o->ModelOutput);
    if (FControllerList.Count() == 1)
        return name;
    return std::to_string(FControllerList.IndexOf(o->Controller) + 1) + "-" + name;
}

bool TProject::OwnsOutput(const TControllerOutput* o) const {
    return o != nullptr && FControllerList.Contains(o->Controller) &&
           o->Controller->Outputs.Contains(o);
}

// ---- Settings and call phases ------------------------------------------------

void TProject::SetAllRedTime(std::uint8_t v) {
    FAllRedTime = v;
    SetPhaseMinTime(AllRedPhase(), v);
}

namespace {
std::uint8_t WithBit(std::uint8_t options, std::uint8_t bit, bool on) {
    return static_cast<std::uint8_t>(on ? (options | bit) : (options & ~bit));
}
} // namespace

void TProject::SetRedBlink(bool flag) {
    FProjectOptions = WithBit(FProjectOptions, poRedBlink, flag);
}

void TProject::SetQuickStart(bool flag) {
    FProjectOptions = WithBit(FProjectOptions, poQuickStart, flag);
}

void TProject::SetQuickCall(bool flag) {
    FProjectOptions = WithBit(FProjectOptions, poQuickCall, flag && FCallPhaseList.Count() >= 3);
}

bool TProject::CallPhasesEnabled() const {
    return CallTrend() != nullptr && FCallPhaseList.Count() >= 3;
}

void TProject::EnableCallPhases(bool flag) {
    if (flag) {
        TPhase* entry = FCallPhaseList.Items(0);
        Assign(entry, FPhaseList.Items(FPhaseList.Count() - 1));
        Assign(FCallPhaseList.Items(FCallPhaseList.Count() - 1), FPhaseList.Items(0));
        while (FCallPhaseList.Count() < 3) {
            // The first call phase: the last working phase plus the call signal.
            TPhase* phase = NewPhase();
            Assign(phase, entry);
            FCallPhaseList.Insert(1, phase);
            if (TTrend* call = CallTrend())
                SetPhaseTrend(phase, call, true);
        }
    } else {
        while (FCallPhaseList.Count() > 2)
            FCallPhaseList.Delete(1);
    }
    if (FRecalcHolds > 0)
        FRecalcDue = true;
    else
        ComputeTransitions(FCallPhaseList);
}

void TProject::SwitchCallPhases(bool on) {
    if (on) {
        if (CallPhasesEnabled())
            return;
        if (CallTrend() == nullptr)
            AddTrendGroup(kCallKind);
        EnableCallPhases(true);
    } else {
        if (CallTrend() == nullptr && FCallPhaseList.Count() <= 2)
            return;
        RemoveCallGroups();
        SetRedBlink(false);
        EnableCallPhases(false);
        // As a save and reopen leaves it: the reader keeps the quick-call
        // bit only while call phases exist.
        SetQuickCall(false);
    }
}

} // namespace tralcon
