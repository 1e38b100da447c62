// The passport's pages: the objects General.js fills and their display.
// Written for old script engines as well (no let, no arrow functions), since
// the compiled help file may be opened by any help viewer.

var Description = "", CreationDate = "", SystemID = 0;
var ModelList = [], ControllerList = [], TrendGroupList = [], PhaseList = [], StepList = [];
var CycleList = [], DayPlanList = [], WeekPlanList = [], YearPlan = [], ConflictList = [];
// Figures.js: what the program computed, shown as it stands.
var Title = {}, Options = {}, StartUp = {}, Check = {}, Changes = {}, ChangeList = [];
var SignalFigures = [], StepInfo = [], CycleFigures = [], OutputKinds = [], CheckList = [];
var Intergreen = {}, IntergreenList = [];

function Model(caption) { this.Caption = caption; this.Outputs = []; }
function ModelOutput(colour) { this.Colour = colour; }
function Controller(model, isLed, systemID) {
    this.Model = model; this.IsLed = isLed; this.SystemID = systemID; this.Outputs = [];
}
function ControllerOutput(group, slot) { this.Group = group; this.Slot = slot; }
function TrendGroup(classCode) { this.ClassCode = classCode; this.Trends = []; }
function Trend(kind, redControl, greenControl) {
    this.Kind = kind; this.RedControl = redControl; this.GreenControl = greenControl;
    this.Outputs = []; this.Times = [];
}
function TrendOutput(controller, output) { this.Controller = controller; this.Output = output; }
function Phase() { this.Cycles = []; }
function Step(isCall, phase, duration) {
    this.IsCall = isCall; this.Phase = phase; this.Duration = duration; this.TProms = [];
}
function DayPlan(name) { this.Name = name; this.Items = []; }
function DayPlanItem(time, cycle) { this.Time = time; this.Cycle = cycle; }
function WeekPlan(name) { this.Name = name; this.Items = []; }
function WeekPlanItem(day, dayPlan) { this.Day = day; this.DayPlan = dayPlan; }
function YearPlanItem(date, weekPlan) { this.Date = date; this.WeekPlan = weekPlan; }
function Conflict(a, b) { this.A = a; this.B = b; }
function SignalFigure(gb, y, lr, ry, lg) { this.Durations = [gb, y, lr, ry, lg]; }
function StepFigure(section, text) { this.Section = section; this.Text = text; }
function CycleFigure(name, total, transitions, calls, phases) {
    this.Name = name; this.Total = total; this.Transitions = transitions; this.Calls = calls;
    this.Phases = phases;
}
function CheckLine(level, text) { this.Level = level; this.Text = text; }
function IntergreenLine(from, to, programmed, required, how, isShort) {
    this.From = from; this.To = to; this.Programmed = programmed; this.Required = required;
    this.How = how; this.Short = isShort;
}

var ClassNames = ["Транспортное", "Пешеходное", "Пешеходное ЗМ", "Стрелка", "Трамвай", "ТВП",
                  "Стрелка ЗМ"];
var KindShort = ["Т", "П", "Пм", "С", "Tл", "Тв", "Тп", "", "ТВП", "См"];
var StateNames = ["Зеленый", "Доп. зеленый", "Зеленый мигающий", "Желтый",
                  "Опережающий красный", "Красный", "Доп. красный", "Красный с желтым",
                  "Опережающий зеленый", "Все красные", "ЖМ", "ОС"];
var StateShort = ["З", "З", "ЗМ", "Ж", "ОК", "К", "К", "КЖ", "ОЗ", "К", "ЖМ", "ОС"];
var WeekDays = ["Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"];

var LampNames = ["красный", "желтый", "зеленый", "трамвай «налево»", "трамвай «прямо»",
                 "трамвай «направо»", "трамвай, нижний сигнал"];
var DurationHeads = ["Зеленый мигающий", "Желтый", "Опережающий красный", "Красный с желтым",
                     "Опережающий зеленый"];
var WeekDayNames = ["понедельник", "вторник", "среда", "четверг", "пятница", "суббота",
                    "воскресенье"];

function Esc(s) {
    return String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
        .replace(/"/g, "&quot;");
}

// Signal rows in the order of the phase table: every counted signal of every
// direction, direction by direction.
function SignalRows() {
    var rows = [];
    for (var g = 0; g < TrendGroupList.length; ++g) {
        var group = TrendGroupList[g];
        if (!group) continue;
        for (var t = 0; t < group.Trends.length; ++t)
            rows.push({ Group: g, Trend: group.Trends[t],
                        Name: (g + 1) + KindShort[group.Trends[t].Kind] });
    }
    return rows;
}

function WorkingPhaseCount() {
    var working = 0;
    for (var r = 0; r < StepList.length; ++r)
        if (StepList[r] && StepList[r].Phase >= 0 && !StepList[r].IsCall) ++working;
    return working;
}

function PhaseName(i) {
    return "Ф" + (i + 1) + (i >= WorkingPhaseCount() ? " (вызывная)" : "");
}

function CycleName(code) {
    if (code == -1) return "ЖМ";
    if (code == -2) return "ОС";
    return CycleList[code] !== undefined ? CycleList[code] : "?";
}

function Table(head, rows, classes) {
    var h = "<table" + (classes ? " class=\"" + classes + "\"" : "") + "><tr>";
    for (var i = 0; i < head.length; ++i) h += "<th>" + head[i] + "</th>";
    h += "</tr>";
    for (var r = 0; r < rows.length; ++r) {
        h += "<tr>";
        for (var c = 0; c < rows[r].length; ++c) h += "<td>" + rows[r][c] + "</td>";
        h += "</tr>";
    }
    return h + "</table>";
}

function Picture(file, alt) {
    return "<img src=\"" + file + "\" alt=\"" + Esc(alt) + "\" onerror=\"this.outerHTML=" +
        "'&lt;span class=&quot;missing&quot;&gt;нет рисунка&lt;/span&gt;'\">";
}

// Each part begins a sheet of its own, numbered "Лист N из M" once all
// parts are known.
var Sheets = [];
function Sheet(id, title, body) {
    Sheets.push({ Id: id, Title: title, Body: body });
}

function Seconds(v) {
    return v > 0 ? v + " с" : "&mdash;";
}

// ---- the title sheet -------------------------------------------------------

function SignatureBlock(caption) {
    return "<div class=\"sign\"><p class=\"caption\">" + caption + "</p>" +
        "<p class=\"line\">&nbsp;</p><p class=\"under\">должность</p>" +
        "<p class=\"line\">&nbsp;</p><p class=\"under\">подпись, фамилия и инициалы</p>" +
        "<p>«____» ________________ 20___ г.</p></div>";
}

function TitleSheet() {
    var h = "<p class=\"org\">" + (Title.Organisation ? Esc(Title.Organisation) : "&nbsp;") + "</p>";
    h += "<div class=\"signs\">" + SignatureBlock("СОГЛАСОВАНО") + SignatureBlock("УТВЕРЖДАЮ") +
        "</div>";
    h += "<h1 id=\"object\">ПАСПОРТ<br>светофорного объекта</h1>";
    h += "<p class=\"sub name\">" + Esc(Description) + "</p>";
    h += "<div class=\"scheme\">" + Picture("Scheme.gif", "Схема перекрестка") +
        "<p>Схема светофорного объекта</p></div>";
    h += Table(["", ""], [
        ["Системный идентификатор", SystemID],
        ["Программу составил", Title.Engineer ? Esc(Title.Engineer) : "&nbsp;"],
        ["Редакция программы", Title.Revision ? Esc(Title.Revision) : "&nbsp;"],
        ["Файл проекта", Title.SourceFile ? Esc(Title.SourceFile) : "не сохранен"],
        ["Паспорт составлен", Esc(CreationDate)]
    ], "fields");
    return h;
}

// ---- general facts ----------------------------------------------------------

function Yes(v) { return v ? "да" : "нет"; }

function GeneralSheet() {
    var h = "<h3>Режимы работы</h3>";
    var lines = [
        ["Вызывные фазы (ТВП)", Options.CallPhases ? "есть" : "нет"],
        ["Быстрый запуск (из «Все красные» в Ф1 без промтактов)", Yes(Options.QuickStart)],
        ["Быстрый переход в ТВП (не дожидаясь конца цикла)", Yes(Options.QuickCall)],
        ["Красный мигающий при ожидании", Yes(Options.RedBlink)]
    ];
    h += Table(["Режим", "Включен"], lines, "fields");
    h += "<h3>Включение контроллера</h3>";
    var start = [["Желтое мигание", Seconds(StartUp.YellowFlash)],
                 ["Все красные", Seconds(StartUp.AllRed)]];
    start.push(["Промежуточные такты к Ф1",
                Options.QuickStart ? "нет (быстрый запуск)" : Seconds(StartUp.Steps)]);
    start.push(["Затем", "рабочий цикл по плану с Ф1"]);
    h += Table(["Шаг", "Длительность"], start, "fields");
    h += "<p>Время «Все красные»: " + Seconds(StartUp.AllRed) + ".</p>";
    return h;
}

function OutputText(o) {
    return (ControllerList.length > 1 ? (o.Controller + 1) + "-" : "") + (o.Output + 1);
}

function ControllersSheet() {
    var h = "";
    for (var c = 0; c < ControllerList.length; ++c) {
        var ctl = ControllerList[c];
        if (!ctl) continue;
        var model = ModelList[ctl.Model];
        var kinds = OutputKinds[c] || [];
        h += "<h3>Контроллер " + (c + 1) + ": " + Esc(model ? model.Caption : "?") + ", " +
            (ctl.IsLed ? "светодиодные" : "ламповые") + " светофоры</h3>";
        var lines = [];
        var count = model ? model.Outputs.length : ctl.Outputs.length;
        for (var o = 0; o < count; ++o) {
            var out = ctl.Outputs[o];
            var group = out ? TrendGroupList[out.Group] : null;
            lines.push([o + 1, kinds[o] || "",
                        out ? (out.Group + 1) + " " + (group ? ClassNames[group.ClassCode] : "")
                            : "&mdash;",
                        out ? LampNames[out.Slot] : "&mdash;"]);
        }
        h += Table(["Выход", "Тип выхода", "Направление", "Лампа"], lines);
    }
    return h;
}

// ---- directions: the durations the transitions give each state ---------------

function DirectionsSheet(rows) {
    var head = ["Сигнал", "Тип", "Выходы"];
    for (var k = 0; k < DurationHeads.length; ++k) head.push(DurationHeads[k] + ", с");
    head.push("Контроль");
    var lines = [];
    for (var r = 0; r < rows.length; ++r) {
        var t = rows[r].Trend, group = TrendGroupList[rows[r].Group];
        var outs = [];
        for (var s = 0; s < 7; ++s)
            if (t.Outputs[s]) outs.push(StateShortOfSlot(s) + OutputText(t.Outputs[s]));
        var line = ["<b>" + rows[r].Name + "</b>", ClassNames[group.ClassCode],
                    outs.join(" ") || "нет"];
        var f = SignalFigures[r];
        for (var d = 0; d < DurationHeads.length; ++d) {
            var v = f ? f.Durations[d] : -1;
            line.push(v > 0 ? String(v) : "&mdash;");
        }
        var control = [];
        if (t.RedControl) control.push("красного");
        if (t.GreenControl) control.push("зеленого");
        line.push(control.join(", ") || "&mdash;");
        lines.push(line);
    }
    var h = Table(head, lines, "directions");
    h += "<p class=\"legend\">Длительности состояний в промежуточных тактах, секунды. " +
        "На странице направлений программы задается момент начала состояния до конца " +
        "перехода; здесь показано, сколько состояние длится. Выходы: к — красный, ж — желтый, " +
        "з — зеленый, т — трамвайный сигнал.</p>";
    return h;
}

function StateShortOfSlot(slot) {
    return ["к", "ж", "з", "т", "т", "т", "т"][slot];
}

function ConflictsSheet(rows) {
    var m = [];
    for (var i = 0; i < rows.length; ++i) { m.push([]); }
    for (var c = 0; c < ConflictList.length; ++c) {
        var p = ConflictList[c];
        if (!p || p.A >= rows.length || p.B >= rows.length) continue;
        m[p.A][p.B] = true; m[p.B][p.A] = true;
    }
    var h = "<table class=\"matrix\"><tr><th></th>";
    for (var j = 0; j < rows.length; ++j) h += "<th>" + rows[j].Name + "</th>";
    h += "</tr>";
    for (var a = 0; a < rows.length; ++a) {
        h += "<tr><th>" + rows[a].Name + "</th>";
        for (var b = 0; b < rows.length; ++b)
            h += a == b ? "<td class=\"self\"></td>"
                        : (m[a][b] ? "<td class=\"x\">X</td>" : "<td></td>");
        h += "</tr>";
    }
    h += "</table>";
    if (ConflictList.length == 0) h += "<p>Конфликтующих направлений нет.</p>";
    return h;
}

// ---- phases and the sequence -------------------------------------------------

function MainStepOf(phase) {
    for (var r = 0; r < StepList.length; ++r)
        if (StepList[r] && StepList[r].Phase == phase) return StepList[r];
    return null;
}

function PhasesSheet(rows) {
    var h = "";
    for (var i = 0; i < PhaseList.length; ++i) {
        var step = MainStepOf(i), greens = [];
        for (var t = 0; step && t < rows.length; ++t)
            if (step.TProms[t] == 0 || step.TProms[t] == 1) greens.push(rows[t].Name);
        h += "<div class=\"phase\">" + Picture("Phase_" + i + ".gif", PhaseName(i)) +
            "<p><b>" + PhaseName(i) + "</b>" +
            (step ? ", T<sub>min</sub> " + step.Duration + " с" : "") +
            "</p><p>Зеленые: " + (greens.join(", ") || "нет") + "</p></div>";
    }
    h += "<p class=\"legend\">T<sub>min</sub> — минимальная длительность фазы; " +
        "длительности фаз в каждом цикле — на листе «Рабочие циклы».</p>";
    return h;
}

// The phase that a transition row leaves: the last main row above it in its
// section.
function SequenceTable(rows, section) {
    var h = "<table class=\"seq\"><tr><th>Такт</th><th>Фаза</th><th class=\"num\">с</th>";
    for (var j = 0; j < rows.length; ++j) h += "<th>" + rows[j].Name + "</th>";
    h += "</tr>";
    var shown = 0, from = null;
    for (var r = 0; r < StepList.length; ++r) {
        var s = StepList[r], info = StepInfo[r];
        if (!s || !info || info.Section != section) continue;
        var main = s.Phase >= 0;
        if (main) from = s.Phase;
        ++shown;
        var what = main ? "<b>" + PhaseName(s.Phase) + "</b>"
                        : "промтакт" + (from !== null ? " после Ф" + (from + 1) : "");
        var secs = main ? "T<sub>min</sub> " + s.Duration : String(s.Duration);
        h += "<tr" + (main ? " class=\"main\"" : "") + "><td>" + Esc(info.Text) + "</td><td>" +
            what + "</td><td class=\"num\">" + secs + "</td>";
        for (var t = 0; t < rows.length; ++t) {
            var st = s.TProms[t];
            h += "<td class=\"s st" + st + "\" title=\"" + (StateNames[st] || "") + "\">" +
                (StateShort[st] || "") + "</td>";
        }
        h += "</tr>";
    }
    h += "</table>";
    return shown ? h : "";
}

function SequenceSheet(rows) {
    var h = "<h3>Рабочая последовательность</h3>" + SequenceTable(rows, 0);
    var entry = SequenceTable(rows, 1), calls = SequenceTable(rows, 2);
    if (entry || calls) {
        h += "<h3>Переход в вызывные фазы</h3>" +
            (entry || "<p>Без промежуточных тактов.</p>");
        h += "<h3>Вызывные фазы и возврат в рабочий цикл</h3>" + calls;
    }
    h += "<p class=\"legend\">";
    var shown = [0, 2, 3, 4, 5, 7, 8, 10, 11];
    for (var k = 0; k < shown.length; ++k)
        h += "<span class=\"st" + shown[k] + "\">" + StateShort[shown[k]] + "</span>" +
            StateNames[shown[k]] + " &nbsp; ";
    h += "<br>Такты вызывной последовательности отмечены «*». Для фаз указана минимальная " +
        "длительность T<sub>min</sub>, для промтактов — их длительность.</p>";
    return h;
}

// ---- cycles ------------------------------------------------------------------

function CyclesSheet() {
    var h = "";
    var any = false;
    for (var c = 1; c < CycleFigures.length; ++c) {
        var f = CycleFigures[c];
        if (!f) continue;
        any = true;
        h += "<h3>Цикл " + c + ": " + Esc(f.Name) + "</h3>";
        var lines = [];
        for (var p = 0; p < f.Phases.length; ++p) lines.push([PhaseName(p), f.Phases[p]]);
        lines.push(["Промежуточные такты", f.Transitions]);
        lines.push(["<b>Время цикла</b>", "<b>" + f.Total + "</b>"]);
        if (Options.CallPhases) lines.push(["Вызывная последовательность", f.Calls]);
        h += Table(["", "с"], lines, "cycle");
        h += "<p class=\"cyclesum\">Цикл " + c + ": время цикла " + f.Total + " с (фазы " +
            (f.Total - f.Transitions) + " с, промтакты " + f.Transitions + " с)" +
            (Options.CallPhases ? "; вызывная последовательность " + f.Calls + " с" : "") +
            ".</p>";
        h += "<div class=\"diagram\">" + Picture("Cycle_" + (c - 1) + ".png", f.Name) + "</div>";
    }
    return any ? h : "<p>Рабочих циклов нет.</p>";
}

// ---- plans -------------------------------------------------------------------

function SecondsOfDay(text) {
    var p = String(text).split(":");
    return (+p[0]) * 3600 + (+p[1]) * 60 + (+(p[2] || 0));
}

function HourMinute(text) {
    return String(text).substr(0, 5);
}

function PlansSheet() {
    var h = "<h3>Годовой план</h3>";
    var year = [];
    for (var y = 0; y < YearPlan.length; ++y) {
        if (!YearPlan[y]) continue;
        var wp = WeekPlanList[YearPlan[y].WeekPlan];
        var until = y + 1 < YearPlan.length && YearPlan[y + 1] ? "до " +
            Esc(YearPlan[y + 1].Date) : "до конца года";
        year.push(["с " + Esc(YearPlan[y].Date), until, Esc(wp ? wp.Name : "?")]);
    }
    h += year.length ? Table(["С даты", "До даты (не включая ее)", "Недельный план"], year) : "<p>Нет.</p>";
    h += "<h3>Недельные планы</h3>";
    for (var w = 0; w < WeekPlanList.length; ++w) {
        var week = WeekPlanList[w];
        if (!week) continue;
        var days = [];
        for (var j = 0; j < week.Items.length; ++j) {
            var first = week.Items[j].Day;
            var last = j + 1 < week.Items.length ? week.Items[j + 1].Day - 1 : 6;
            var dp = DayPlanList[week.Items[j].DayPlan];
            days.push([WeekDayNames[first] + (last > first ? " – " + WeekDayNames[last] : ""),
                       Esc(dp ? dp.Name : "?")]);
        }
        h += "<p><b>" + Esc(week.Name) + "</b></p>" + Table(["Дни", "Суточный план"], days);
    }
    h += "<h3>Суточные планы</h3>";
    for (var d = 0; d < DayPlanList.length; ++d) {
        var plan = DayPlanList[d];
        if (!plan) continue;
        var lines = [];
        for (var i = 0; i < plan.Items.length; ++i) {
            var end = i + 1 < plan.Items.length ? HourMinute(plan.Items[i + 1].Time) : "24:00";
            lines.push([HourMinute(plan.Items[i].Time) + " – " + end,
                        Esc(CycleName(plan.Items[i].Cycle))]);
        }
        h += "<p><b>" + Esc(plan.Name) + "</b></p>" + Table(["Время", "Цикл"], lines) +
            DayBar(plan);
    }
    return h;
}

// The day as a bar: which cycle runs when.
function DayBar(plan) {
    var h = "<div class=\"daybar\">";
    for (var i = 0; i < plan.Items.length; ++i) {
        var from = SecondsOfDay(plan.Items[i].Time);
        var to = i + 1 < plan.Items.length ? SecondsOfDay(plan.Items[i + 1].Time) : 86400;
        var width = Math.max(0, (to - from) / 864);
        h += "<span class=\"c" + (plan.Items[i].Cycle < 0 ? "f" : plan.Items[i].Cycle % 6) +
            "\" style=\"width:" + width.toFixed(3) + "%\" title=\"" +
            Esc(CycleName(plan.Items[i].Cycle)) + "\">" + (width > 8 ?
            Esc(CycleName(plan.Items[i].Cycle)) : "") + "</span>";
    }
    return h + "</div><div class=\"dayscale\"><span>0</span><span>6</span><span>12</span>" +
        "<span>18</span><span>24</span></div>";
}

// ---- the signal program check ------------------------------------------------

function CheckSheet() {
    if (!Check.Done) return "<p>Проверка программы не выполнялась.</p>";
    var errors = [], warnings = [], intergreens = [], others = [];
    for (var i = 0; i < CheckList.length; ++i) {
        var c = CheckList[i];
        if (!c) continue;
        if (c.Level == 0) errors.push(c.Text);
        else if (c.Level == 1) warnings.push(c.Text);
        else if (String(c.Text).indexOf("промежуточное время") == 0) intergreens.push(c.Text);
        else others.push(c.Text);
    }
    var h = "<p class=\"verdict\">" + (errors.length ? "Ошибок: " + errors.length
        : "Ошибок нет") + (warnings.length ? ", предупреждений: " + warnings.length
        : ", предупреждений нет") + ".</p>";
    function List(title, items) {
        if (!items.length) return "";
        var l = "<h3>" + title + "</h3><ul>";
        for (var k = 0; k < items.length; ++k) l += "<li>" + Esc(items[k]) + "</li>";
        return l + "</ul>";
    }
    h += List("Ошибки", errors) + List("Предупреждения", warnings);
    h += List("Промежуточные времена между конфликтующими направлениями", intergreens);
    h += List("Сведения", others);
    return h;
}

// ---- the intergreen times ---------------------------------------------------

function IntergreenSheet() {
    var h = "<p>Нужные времена " + Esc(Intergreen.Method) + ". " + Esc(Intergreen.Scale) +
        ".</p>";
    if (!IntergreenList.length) return h + "<p>Конфликтующих направлений нет.</p>";
    h += "<table class=\"intergreen\"><tr><th>Из</th><th>В</th><th>Задано, с</th>" +
        "<th>Нужно, с</th><th>Как получено</th></tr>";
    for (var i = 0; i < IntergreenList.length; ++i) {
        var e = IntergreenList[i];
        if (!e) continue;
        h += "<tr" + (e.Short ? " class=\"short\"" : "") + "><td>" + Esc(e.From) + "</td><td>" +
            Esc(e.To) + "</td><td>" + Esc(e.Programmed) + "</td><td class=\"num\">" +
            Esc(e.Required) + "</td><td>" + Esc(e.How) + "</td></tr>";
    }
    return h + "</table>";
}

function ChangesSheet() {
    var h = "<p>Против редакции: <b>" + Esc(Changes.Since) + "</b></p>";
    if (!ChangeList.length) return h + "<p>Изменений нет.</p>";
    h += "<ol class=\"changes\">";
    for (var i = 0; i < ChangeList.length; ++i) h += "<li>" + Esc(ChangeList[i]) + "</li>";
    return h + "</ol>";
}

function RenderPassport(target) {
    if (!target) return;
    var rows = SignalRows();
    Sheets = [];
    Sheet("object", "", TitleSheet());
    if (Changes.Since !== undefined) Sheet("changes", "Изменения", ChangesSheet());
    Sheet("general", "Общие сведения", GeneralSheet());
    Sheet("controllers", "Контроллеры и выходы", ControllersSheet());
    Sheet("directions", "Направления", DirectionsSheet(rows));
    Sheet("conflicts", "Матрица конфликтов", ConflictsSheet(rows));
    Sheet("phases", "Фазы", PhasesSheet(rows));
    Sheet("sequence", "Последовательность фаз и промежуточные такты", SequenceSheet(rows));
    Sheet("cycles", "Рабочие циклы", CyclesSheet());
    Sheet("plans", "Планы", PlansSheet());
    Sheet("check", "Проверка программы", CheckSheet());
    if (Intergreen.Done) Sheet("intergreen", "Промежуточные времена", IntergreenSheet());
    var h = "";
    for (var i = 0; i < Sheets.length; ++i) {
        var s = Sheets[i];
        h += "<div class=\"sheet\" id=\"" + s.Id + "\">" +
            (s.Title ? "<h2>" + s.Title + "</h2>" : "") + s.Body +
            "<p class=\"folio\">" + Esc(Description) + " — лист " + (i + 1) + " из " +
            Sheets.length + "</p></div>";
    }
    target.innerHTML = h;
    if (Description) document.title = "Паспорт: " + Description;
}
