/*
 * Marks grace-note clusters in the selected tracks of the work in m_pWrk. Note-ons of one block
 * are grouped while each starts within m_Mergine ticks of the group's first note. When a group of
 * two or more holds a note shorter than both m_LongestGrace and m_MaxGraceRatio times the group's
 * longest gate, every member is marked graced. Missing lists or events make the result 1, but the
 * walk goes on.
 */
#include "driver/DelGrace.h"

#include <algorithm>
#include <vector>

#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkEvnt.h"
#include "engine/work/ArticWrkTrk.h"
#include "platform/MidiNumbers.h"

VX_IMPLEMENT_CLASS(CDelGrace, CObject);

CDelGrace::CDelGrace() {
    m_LongestGrace = 0;
    m_MaxGraceRatio = 0.4;
    Init();
}

void CDelGrace::Init() {
    m_pWrk = nullptr;
    m_Mergine = 20;
    m_LongestGrace = 0;
}

int CDelGrace::DelGrace() {
    CArticWrkTrkList* trks = m_pWrk ? m_pWrk->GetTrkList() : nullptr;
    if (!trks) return 1;
    int result = 0;
    std::vector<CArticWrkEvnt*> cluster;
    auto close = [&]() {
        if (cluster.size() > 1) {
            INT64 longest = 0;
            for (const CArticWrkEvnt* n : cluster) longest = std::max(longest, n->GetGateTime());
            const bool grace = std::any_of(cluster.begin(), cluster.end(), [&](const CArticWrkEvnt* n) {
                // Example: a longest gate of 480 and a ratio of 0.4 give 192, so a 60-tick note
                // qualifies when m_LongestGrace is above 60, and that one note marks the whole
                // cluster.
                return n->GetGateTime() < m_LongestGrace &&
                       double(n->GetGateTime()) < double(longest) * m_MaxGraceRatio;
            });
            if (grace)
                for (CArticWrkEvnt* n : cluster) n->SetGraced(1);
        }
        cluster.clear();
    };
    for (POSITION t = trks->GetHeadPosition(); t;) {
        CArticWrkTrk* trk = trks->GetNext(t);
        if (!trk || !trk->GetSelTrk()) continue;
        CArticWrkBlkList* blks = trk->GetBlkList();
        if (!blks) {
            result = 1;
            continue;
        }
        for (POSITION b = blks->GetHeadPosition(); b;) {
            CArticWrkBlk* blk = blks->GetNext(b);
            CArticWrkEvntList* evnts = blk ? blk->GetEvntList() : nullptr;
            if (!evnts) {
                result = 1;
                continue;
            }
            for (POSITION e = evnts->GetHeadPosition(); e;) {
                CArticWrkEvnt* evnt = evnts->GetNext(e);
                if (!evnt) {
                    result = 1;
                    continue;
                }
                if (evnt->GetStatus() != midi::kNoteOn) continue;
                // Distance is measured from the cluster's first note, not its last: with m_Mergine
                // 20, notes at 0, 15 and 25 form {0, 15} and {25}. Other events neither join nor
                // close a cluster.
                if (!cluster.empty() && evnt->GetTime() - cluster.front()->GetTime() > m_Mergine) close();
                cluster.push_back(evnt);
            }
            // Closing after each block keeps a cluster from spanning two blocks.
            close();
        }
    }
    return result;
}
