// Running a loaded rule set on one note: the call list, the expression
// texts, the searched marks and the report of a call that failed.
#include "engine/rules/ArticRulSet.h"

#include <utility>

#include "engine/rules/ArticFiredExp.h"
#include "engine/rules/ArticSrchEvnt.h"
#include "engine/work/ArticWrkEvnt.h"

int CArticRulSet::Search(CArticWrkEvnt* note) {
    const int r = SetWrkEvnt(note);
    return r ? r : Search();
}

int CArticRulSet::Search() {
    m_Break = 0;
    if (!GetWrkEvnt()) return 1;
    if (!m_pSrchEvntList) return 0;
    // The error text is emptied before each call (it is empty but after a
    // report). It is looked at once between two calls: nothing runs between
    // the check after one call and the one before the next.
    CString* const err = m_pErrInfo;  // made with the set, never replaced
    bool left = err && !err->IsEmpty();
    for (POSITION p = m_pSrchEvntList->GetHeadPosition(); p;) {
        CArticSrchEvnt* call = m_pSrchEvntList->GetNext(p);
        if (!call) continue;
        if (left) CArticRulSet::ClearErrInfo();
        // A call reports trouble through the error text it leaves, not its result.
        call->Search();
        left = err && !err->IsEmpty();
        if (left) {
            DispSrchErrMsg(call, 1);
            left = !err->IsEmpty();  // a report empties it, unless reports are off
        }
        if (m_Break) break;
    }
    return 0;
}

int CArticRulSet::GetExpEvnt(CStringList& texts, int* master) { return GetExpEvnt(texts, master, nullptr); }

namespace {

// A line's text appended to out: written from its values when it has a
// known form (their reading can neither report nor change anything), else
// rendered from its arguments.
void RenderLineOrValues(CArticRulExpEvnt* line, CArticFiredExp* values, CString* out) {
    line->ReadFiredExp(values);
    if (values->kind != CArticFiredExp::kNone)
        line->AppendFiredExp(*values, out);
    else
        line->AppendExpEvnt(out);
}

}  // namespace

int CArticRulSet::GetExpEvnt(CStringList& texts, int* master, std::vector<CArticFiredExp>* fired) {
    if (master) *master = 0;
    texts.RemoveAll();
    if (fired) fired->clear();
    if (!m_pRulExpEvntList) return 1;
    // Every firing note comes here, and most lines are not made on most
    // notes. A line without a class name renders nothing and reads nothing.
    // A line whose condition reads quietly has it read first, and is not
    // rendered at all when it is not made and its rendering is quiet too;
    // any other line is rendered before its condition is read, as the
    // reports it may give come in that order.
    // Each text is rendered into one buffer kept for every firing note, and
    // the list gets a copy of just its length.
    static thread_local CString rendered;
    CArticFiredExp values;
    for (POSITION p = m_pRulExpEvntList->GetHeadPosition(); p;) {
        CArticRulExpEvnt* line = m_pRulExpEvntList->GetNext(p);
        if (!line || !line->HasExpEvntName()) continue;
        double create;
        rendered.Empty();
        if (line->IsCreateFlagQuiet()) {
            create = line->GetCreateFlag();
            if (master) *master = line->GetMstr();
            if (!(create > 0) && line->IsRenderQuiet()) continue;
            RenderLineOrValues(line, &values, &rendered);
        } else {
            RenderLineOrValues(line, &values, &rendered);
            create = line->GetCreateFlag();
            if (master) *master = line->GetMstr();
        }
        if (!(create > 0)) continue;
        if (fired) fired->push_back(std::move(values));
        if (line->GetMstr()) rendered += ", Mstr";
        texts.AddTail(rendered);
    }
    return texts.IsEmpty() ? 1 : 0;
}

int CArticRulSet::GetExpEvnt(CStringList& texts) { return GetExpEvnt(texts, nullptr); }

int CArticRulSet::SetSearchFlag(int flag) {
    int result = 1;
    if (m_pRulExpEvntList) {
        result = 0;
        for (POSITION p = m_pRulExpEvntList->GetHeadPosition(); p;) {
            CArticRulExpEvnt* line = m_pRulExpEvntList->GetNext(p);
            if (!line || !line->GetSearched()) continue;
            const double create = line->GetCreateFlag();
            if (!(flag == 0 ? create == 0 : create > 0)) continue;
            if (const int r = line->SetSearchFlag(flag)) return r;
        }
    }
    // A searched list without notes marks none (most sets have one so): every
    // fire comes here.
    if (m_pDataSrchd) {
        const CArticRulElmList* listed = m_pDataSrchd->GetRulElmList();
        if (m_pDataSrchd->GetRuntimeClass() != VX_RUNTIME_CLASS(CArticRulDataSrchd) || (listed && !listed->IsEmpty()))
            m_pDataSrchd->SetSearchFlag(flag);
    }
    return result;
}

void CArticRulSet::DispSrchErrMsg(CArticSrchEvnt* call, int failed) {
    if (!call || !failed || m_ErrKind != 0) return;
    CString detail;
    detail.Format("ｾｯﾄ番号 = %d  ｲﾍﾞﾝﾄ番号 = %u ( %s )", m_SetNo, unsigned(call->GetEvntNo()),
                  call->GetClassNameA());
    if (IsErrInfo()) {
        detail += "  ﾙｰﾙ・ﾃﾞｰﾀ = ";
        detail += *m_pErrInfo;
        ClearErrInfo();
    }
    if (CArticWrkEvnt* note = GetWrkEvnt()) detail.AppendFormat("  処理対象の音符ｲﾍﾞﾝﾄ番号 = %u", unsigned(note->GetEvntNo()));
    DispErrMsg("中間表現ﾃﾞｰﾀの生成中にｴﾗｰが発生しました。", "音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ検索中にｴﾗｰが発生しました。", "Search",
               detail);
}
