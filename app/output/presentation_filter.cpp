/*
 * Tells repeats from new reads by last ID and empty ticks.
 */
#include "app/output/presentation_filter.h"

bool PresentationFilter::ReadIsNew(const std::string& id) {
    const bool same = m_bPresent && id == m_strLastId && m_nTicksAway < m_nAbsentTicks;
    m_strLastId = id;
    m_bPresent = true;
    m_nTicksAway = 0;
    return !same;
}

void PresentationFilter::TickWithoutTag() {
    // Stops at the limit, so the count cannot overflow.
    if (m_bPresent && m_nTicksAway < m_nAbsentTicks) {
        ++m_nTicksAway;
    }
}
