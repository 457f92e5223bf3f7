#include "FuzzTarget.h"

namespace vorn::fuzz
{
std::vector<Target>& targets()
{
    static std::vector<Target> all;
    return all;
}

bool addTarget (const Target& target)
{
    targets().push_back (target);
    return true;
}
} // namespace vorn::fuzz
