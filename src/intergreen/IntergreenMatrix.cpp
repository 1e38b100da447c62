#include "intergreen/IntergreenMatrix.h"

#include "flash/SignalCheck.h"
#include "intergreen/IntergreenText.h"
#include "model/Project.h"
#include "scheme/SchemeDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <unordered_map>

namespace tralcon {

std::vector<TRequiredIntergreen> RequiredIntergreens(const std::vector<TRowStreams>& rows,
                                                     const std::vector<std::pair<int, int>>& pairs,
                                                     double metresPerPixel,
                                                     TIntergreenMethod method,
                                                     const TIntergreenParams& params) {
    // The crossings of a pair serve both its orders: what is the clearing
    // distance one way is the entering distance the other way.
    struct TFarthest {
        bool Done = false;
        int Crossings = 0;
        bool Found = false;
        TCrossing ForLow, ForHigh; // farthest along the lower row's paths, the higher's
    };
    const int n = static_cast<int>(rows.size());
    std::unordered_map<std::uint64_t, TFarthest> memo;
    memo.reserve(pairs.size());
    std::vector<TRequiredIntergreen> out;
    out.reserve(pairs.size());
    for (auto [from, to] : pairs) {
        TRequiredIntergreen r;
        r.FromRow = from;
        r.ToRow = to;
        if (from < 0 || from >= n || to < 0 || to >= n || from == to) {
            r.Missing = TNoGeometry::NotAPair;
            out.push_back(r);
            continue;
        }
        if (metresPerPixel <= 0) {
            r.Missing = TNoGeometry::NoScale;
            out.push_back(r);
            continue;
        }
        const int low = std::min(from, to), high = std::max(from, to);
        TFarthest& f =
            memo[(static_cast<std::uint64_t>(low) << 32) | static_cast<std::uint32_t>(high)];
        if (!f.Done) {
            f.Done = true;
            // The last vehicle has to get past every conflict point: the
            // farthest along any of the closing row's paths counts.
            for (const TStreamPath& a : rows[static_cast<std::size_t>(low)].Paths)
                for (const TStreamPath& b : rows[static_cast<std::size_t>(high)].Paths)
                    for (const TCrossing& c : Crossings(a, b)) {
                        ++f.Crossings;
                        if (!f.Found || c.Clearing > f.ForLow.Clearing)
                            f.ForLow = c;
                        if (!f.Found || c.Entering > f.ForHigh.Entering)
                            f.ForHigh = c;
                        f.Found = true;
                    }
        }
        r.Crossings = f.Crossings;
        const TRowStreams& closing = rows[static_cast<std::size_t>(from)];
        if (f.Found && closing.SpeedKmh > 0) {
            const TCrossing& c = from == low ? f.ForLow : f.ForHigh;
            const double clearing = from == low ? c.Clearing : c.Entering;
            const double entering = from == low ? c.Entering : c.Clearing;
            r.HasGeometry = true;
            r.ConflictPoint = c.At;
            r.Clearing = clearing * metresPerPixel;
            r.Entering = entering * metresPerPixel;
            r.Time = ClearingTime(method, params, closing.Kind, closing.SpeedKmh, r.Clearing);
            r.Required = RoundUpSeconds(r.Time.Seconds);
        } else if (closing.Paths.empty()) {
            r.Missing = TNoGeometry::NoFromPath;
        } else if (rows[static_cast<std::size_t>(to)].Paths.empty()) {
            r.Missing = TNoGeometry::NoToPath;
        } else if (!f.Found) {
            r.Missing = TNoGeometry::NoCrossing;
        } else {
            r.Missing = TNoGeometry::NoSpeed;
        }
        out.push_back(r);
    }
    return out;
}

namespace {

// A distance as an engineer writes it: whole metres without a fraction.
std::string Metres(double m) {
    const double whole = std::round(m);
    return std::fabs(m - whole) < 0.05 ? FixedText(whole, 0) : FixedText(m, 1);
}

TPairMinimum PairMinimum(const TRequiredIntergreen& r, const std::string& from,
                         const std::string& to) {
    TPairMinimum m;
    m.FromRow = r.FromRow;
    m.ToRow = r.ToRow;
    m.Seconds = r.HasGeometry ? r.Required : -1;
    m.Because = MinimumReason(r, from, to);
    return m;
}

} // namespace

std::string MinimumReason(const TRequiredIntergreen& need, const std::string& from,
                          const std::string& to) {
    if (need.HasGeometry) {
        return "по схеме: до точки конфликта " + Metres(need.Clearing) + " м, " +
               (need.Time.Walking ? "пешком " : "скорость ") + FixedText(need.Time.SpeedKmh, 0) +
               " км/ч";
    }
    TIntergreenEntry e;
    e.From = from;
    e.To = to;
    e.Need = need;
    return NoGeometryReason(e);
}

std::vector<std::pair<int, int>> ConflictingRowPairs(const TProject& project) {
    std::vector<std::pair<int, int>> pairs;
    for (auto& [a, b] : project.ConflictPairs()) {
        const int x = project.RowOf(a), y = project.RowOf(b);
        if (x < 0 || y < 0 || x == y)
            continue;
        pairs.emplace_back(x, y);
        pairs.emplace_back(y, x);
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

std::vector<TPairMinimum> GeometryMinima(const TProject& project, const TSchemeDocument& scheme,
                                         const TIntergreenParams& params,
                                         TIntergreenMethod method) {
    std::vector<TPairMinimum> out;
    if (!scheme.HasScale())
        return out;
    for (const TRequiredIntergreen& r :
         RequiredIntergreens(RowStreams(project, scheme, params), ConflictingRowPairs(project),
                             scheme.Scale().MetresPerPixel(), method, params))
        out.push_back(PairMinimum(r, project.TrendName(r.FromRow), project.TrendName(r.ToRow)));
    return out;
}

std::vector<TPairMinimum> GeometryMinima(const TIntergreenMatrix& matrix) {
    std::vector<TPairMinimum> out;
    if (!matrix.HasScale)
        return out;
    for (const TIntergreenEntry& e : matrix.Entries)
        out.push_back(PairMinimum(e.Need, e.From, e.To));
    return out;
}

std::vector<TRowStreams> RowStreams(const TProject& project, const TSchemeDocument& scheme,
                                    const TIntergreenParams& params) {
    std::vector<TRowStreams> rows(static_cast<std::size_t>(project.TrendCount()));
    for (int row = 0; row < project.TrendCount(); ++row) {
        TRowStreams& r = rows[static_cast<std::size_t>(row)];
        const TTrend* t = project.TrendAt(row);
        r.Kind = t != nullptr ? t->Kind() : 0;
        const int own = scheme.RowSpeed(row);
        r.SpeedKmh = own > 0 ? own
                     : r.Kind >= 0 && r.Kind < kDefaultTimeKinds
                         ? params.SpeedKmh[static_cast<std::size_t>(r.Kind)]
                         : 0;
        for (const TvxSchemeObject* o : scheme.RowObjects(row))
            if (const auto* arrow = dynamic_cast<const TvxArrow*>(o)) {
                TStreamPath path = TStreamPath::FromTrajectory(arrow->Points());
                if (!path.Empty())
                    r.Paths.push_back(std::move(path));
            }
    }
    return rows;
}

TIntergreenMatrix ComputeIntergreenMatrix(const TProject& project, const TSchemeDocument& scheme,
                                          const TIntergreenParams& params,
                                          TIntergreenMethod method) {
    TIntergreenMatrix m;
    m.Method = method;
    m.HasScale = scheme.HasScale();
    m.MetresPerPixel = scheme.Scale().MetresPerPixel();

    const auto pairs = ConflictingRowPairs(project);
    const auto required = RequiredIntergreens(RowStreams(project, scheme, params), pairs,
                                              m.MetresPerPixel, method, params);
    std::map<std::pair<int, int>, TProgrammedIntergreen> programmed;
    for (const TProgrammedIntergreen& p : ProgrammedIntergreens(project))
        programmed[{p.FromRow, p.ToRow}] = p;
    for (const TRequiredIntergreen& r : required) {
        TIntergreenEntry e;
        e.From = project.TrendName(r.FromRow);
        e.To = project.TrendName(r.ToRow);
        e.Need = r;
        if (auto it = programmed.find({r.FromRow, r.ToRow}); it != programmed.end()) {
            e.Programmed = it->second.Seconds;
            e.Where = it->second.Where;
            e.FromPhase = it->second.FromPhase;
            e.ToPhase = it->second.ToPhase;
        }
        m.Entries.push_back(std::move(e));
    }
    return m;
}

} // namespace tralcon
