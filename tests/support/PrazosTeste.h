#pragma once

// Request deadlines that hold on a loaded machine.
namespace PrazosTeste {

// No answer of a loaded machine misses it: only a hung case waits it out.
constexpr int kLongoMs = 30000;

// For a case that waits out a silent stand-in while its other requests still
// get their real answers, which a loaded machine gives well within it.
constexpr int kCaladoMs = 3000;

// The least time a timer of `ms` may take before it fires, as measured in
// whole milliseconds: a coarse timer may fire up to 5% early, and a
// measurement in whole milliseconds may read one less.
constexpr long long minimoDoTimer(int ms)
{
    return ms * 95LL / 100 - 1;
}

} // namespace PrazosTeste
