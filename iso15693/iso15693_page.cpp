#include "iso15693_page.h"

#include "block_read_report.h"
#include "inventory_decoder.h"
#include "iso15693_page_template.h"
#include "iso15693_request.h"
#include "iso15693_sending.h"
#include "link/reader_link.h"
#include "request_choices.h"
#include "system_info_report.h"

namespace {

// The entries a command needs; all others are disabled when it is chosen.
struct Entries {
    bool uid, firstBlock, blockCount, data, dsfid, afi;
};

Entries EntriesOf(int command) {
    switch (command) {
    case kReadSingleBlock:
    case kLockBlock:
        return {true, true, false, false, false, false};
    case kWriteSingleBlock:
        return {true, true, false, true, false, false};
    case kReadMultipleBlocks:
    case kGetMultipleBlockSecurityStatus:
        return {true, true, true, false, false, false};
    case kWriteMultipleBlocks:
        return {true, true, true, true, false, false};
    case kWriteAfi:
        return {true, false, false, false, false, true};
    case kWriteDsfid:
        return {true, false, false, false, true, false};
    case kInventory:
        return {false, false, false, false, false, false};
    default:
        return {true, false, false, false, false, false};
    }
}

} // namespace

Iso15693Page::Iso15693Page(ProtocolDefaultsDisplay& switches)
    : Dialog(kIso15693PageTemplate), m_switches(switches) {
    g_iso15693CodingMode = -1;
    for (int id : kCommandButtons)
        OnClicked(id, [this] { OnCommandChoice(); });
    OnClicked(IDC_SELECT_FLAG, [this] { OnSelectBox(); });
    OnClicked(IDC_SET_PROTOCOL, [this] { OnSetProtocol(); });
    OnClicked(IDC_EXECUTE, [this] { OnExecute(); });
    OnSelChange(IDC_UID, [this] { OnUidChoice(); });
}

void Iso15693Page::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, IDC_TAG_LIST, m_tagList);
    DDX_Control(dx, IDC_ADDRESSED_FLAG, m_addressedBox);
    DDX_Control(dx, IDC_SELECT_FLAG, m_selectBox);
    DDX_Control(dx, IDC_CODING_MODE, m_codingModeCombo);
    DDX_Control(dx, IDC_UID, m_uidCombo);
    DDX_Radio(dx, IDC_INVENTORY, m_command);
    DDX_Text(dx, IDC_BLOCK_COUNT, m_blockCount);
    DDV_MaxChars(dx, m_blockCount, 2);
    DDX_Text(dx, IDC_AFI, m_afi);
    DDV_MaxChars(dx, m_afi, 2);
    DDX_Text(dx, IDC_DATA, m_data);
    DDX_Text(dx, IDC_DSFID, m_dsfid);
    DDV_MaxChars(dx, m_dsfid, 2);
    DDX_Check(dx, IDC_HIGH_DATA_RATE, m_highDataRate);
    DDX_CBString(dx, IDC_CODING_MODE, m_codingModeText);
    DDX_Text(dx, IDC_FIRST_BLOCK, m_firstBlock);
    DDV_MaxChars(dx, m_firstBlock, 2);
    DDX_Check(dx, IDC_SELECT_FLAG, m_select);
    DDX_CBString(dx, IDC_UID, m_uid);
    DDV_MaxChars(dx, m_uid, 16);
    DDX_Check(dx, IDC_OPTION_FLAG, m_option);
    DDX_Check(dx, IDC_ADDRESSED_FLAG, m_addressed);
    DDX_Check(dx, IDC_DOUBLE_SUB_CARRIER, m_doubleSubCarrier);
    DDX_Text(dx, IDC_UID_COUNT, m_uidCount);
    DDX_Text(dx, IDC_BLOCK_SIZE, m_blockSize);
    DDX_Text(dx, IDC_TAG_BLOCK_COUNT, m_tagBlockCount);
    DDX_Radio(dx, IDC_FULL_POWER, m_power);
}

bool Iso15693Page::OnInitDialog() {
    Dialog::OnInitDialog();
    m_tagList.InsertColumn(0, QStringLiteral("#"), ReportListView::kLeft, 30);
    m_tagList.InsertColumn(1, QStringLiteral("UID"), ReportListView::kCenter, 115);
    m_tagList.InsertColumn(2, QStringLiteral("M"), ReportListView::kLeft, 20);
    m_tagList.InsertColumn(3, QStringLiteral("A"), ReportListView::kLeft, 20);
    m_command = kInventory;
    LabelFlagBoxesFor(kInventory);
    UpdateData(false);
    return true;
}

void Iso15693Page::LabelFlagBoxesFor(int command) {
    const bool inventory = command == kInventory;
    m_selectBox.SetWindowText(inventory ? QStringLiteral("AFI is present")
                                        : QStringLiteral("Select"));
    m_addressedBox.SetWindowText(inventory ? QStringLiteral("One slot")
                                           : QStringLiteral("Addressed"));
}

void Iso15693Page::EnableEntriesFor(int command) {
    const Entries entries = EntriesOf(command);
    GetDlgItem(IDC_UID).EnableWindow(entries.uid);
    GetDlgItem(IDC_FIRST_BLOCK).EnableWindow(entries.firstBlock);
    GetDlgItem(IDC_BLOCK_COUNT).EnableWindow(entries.blockCount);
    GetDlgItem(IDC_DATA).EnableWindow(entries.data);
    GetDlgItem(IDC_DSFID).EnableWindow(entries.dsfid);
    // For Inventory the AFI entry follows the "AFI is present" box.
    GetDlgItem(IDC_AFI).EnableWindow(entries.afi || (command == kInventory && m_select == 1));
}

void Iso15693Page::OnCommandChoice() {
    UpdateData(true);
    LabelFlagBoxesFor(m_command);
    EnableEntriesFor(m_command);
}

void Iso15693Page::OnSelectBox() {
    UpdateData(true);
    if (m_command == kInventory)
        GetDlgItem(IDC_AFI).EnableWindow(m_select == 1);
}

void Iso15693Page::OnSetProtocol() {
    UpdateData(true);
    const int codingMode = m_codingModeCombo.GetCurSel();
    if (codingMode < 0) {
        MessageBox(QStringLiteral("Please, select Protocol"));
        return;
    }
    FillIso15693SetUp({.codingMode = codingMode,
                       .highDataRate = m_highDataRate,
                       .doubleSubCarrier = m_doubleSubCarrier,
                       .halfPower = m_power},
                      g_iso15693Request);
    if (SetIso15693Protocol(codingMode) == 0)
        m_switches.ShowProtocolDefaults();
}

void Iso15693Page::OnExecute() {
    UpdateData(true);
    if (g_iso15693CodingMode == -1 || g_protocolNotSet == 1) {
        MessageBox(QStringLiteral("Please, set Protocol"));
        return;
    }
    if (m_command == -1) {
        MessageBox(QStringLiteral("Pleasse, select Command"));
        return;
    }
    FillIso15693Request({.command = m_command,
                         .addressed = m_addressed,
                         .select = m_select,
                         .option = m_option,
                         .highDataRate = m_highDataRate,
                         .doubleSubCarrier = m_doubleSubCarrier,
                         .uid = m_uid,
                         .firstBlock = m_firstBlock,
                         .blockCount = m_blockCount,
                         .data = m_data,
                         .dsfid = m_dsfid,
                         .afi = m_afi},
                        g_iso15693Request);
    QString reply;
    if (SendIso15693Request(m_command, reply) == 1)
        return;
    ShowReply(reply);
}

void Iso15693Page::ShowReply(const QString& reply) {
    switch (m_command) {
    case kInventory:
        ShowInventory(reply);
        return;
    case kReadSingleBlock:
        if (const std::optional<QString> data = DecodeBlockRead(reply)) {
            m_data = *data;
            UpdateData(false);
        }
        return;
    case kReadMultipleBlocks:
        if (const std::optional<QString> data = DecodeMultipleBlockRead(
                reply, g_iso15693Request.blockCount, g_iso15693Request.option)) {
            m_data = *data;
            UpdateData(false);
        }
        return;
    case kGetSystemInfo:
        if (const std::optional<SystemInfoResult> info =
                DecodeSystemInfo(reply, m_uid, m_addressed)) {
            m_dsfid = info->dsfid;
            m_afi = info->afi;
            m_tagBlockCount = info->blockCount;
            m_blockSize = info->blockSize;
            UpdateData(false);
        }
        return;
    default:
        // Only the traffic log shows the other replies.
        return;
    }
}

void Iso15693Page::ShowInventory(const QString& reply) {
    m_tagList.DeleteAllItems();
    m_uidCombo.ResetContent();
    m_dsfid.clear();
    m_afi.clear();
    m_tagBlockCount.clear();
    m_blockSize.clear();
    m_data.clear();
    m_firstBlock.clear();
    m_blockCount.clear();
    const InventoryResult result = DecodeInventory(reply);
    for (const InventoryRow& row : result.rows) {
        const int at = m_tagList.InsertItem(m_tagList.GetItemCount(), row.label);
        m_tagList.SetItemText(at, 1, row.uid);
        m_tagList.SetItemText(at, 2, row.m);
        m_tagList.SetItemText(at, 3, row.a);
    }
    for (const QString& uid : result.uids)
        m_uidCombo.AddString(uid);
    m_uidCombo.SetCurSel(0);
    m_uid = result.uids.isEmpty() ? QString() : result.uids.first();
    m_uidCount = QString::number(result.uids.size());
    UpdateData(false);
}

void Iso15693Page::OnUidChoice() {
    UpdateData(true);
    const int selected = m_uidCombo.GetCurSel();
    if (selected >= 0) {
        const QString chosen = m_uidCombo.GetLBText(selected);
        if (g_inventoryUids.contains(chosen))
            m_uid = chosen;
    }
    UpdateData(false);
}
