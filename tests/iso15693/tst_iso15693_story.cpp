// An operator's session on the "15693" page against a field of three tags: inventory, choosing
// a tag, reading, writing and locking its blocks, its system information and its states.
#include "app/main_window.h"
#include "iso15693/iso15693_page_template.h"
#include "page_driver.h"
#include "tests/support/tool_fixture.h"

#include <QTest>

namespace {

// Slots 1, 8 and 13 (the low nibble of the UID answers an inventory without a mask).
const QString kUidA = QStringLiteral("E007000012345671");
const QString kUidB = QStringLiteral("E004010012AB3458");
const QString kUidC = QStringLiteral("E0160200C0FFEE0D");
// The same UIDs as they travel, least significant byte first.
const QString kUidBOnAir = QStringLiteral("5834AB12000104E0");

BoardScenario ThreeTags() {
    BoardScenario scenario;
    auto a = BoardScenario::MakeTag(0xE007000012345671ull);
    a.signal = 0x1A; // M 3, A 2
    a.memory.replace(0, 4, QByteArray::fromHex("11223344"));
    // Enough blocks for writes from block 10 on.
    auto b = BoardScenario::MakeTag(0xE004010012AB3458ull, 4, 28);
    b.signal = 0x2C; // M 5, A 4
    b.dsfid = 0xAB;
    b.afi = 0xE0;
    b.memory.replace(0, 8, QByteArray::fromHex("0102030405060708"));
    auto c = BoardScenario::MakeTag(0xE0160200C0FFEE0Dull);
    c.signal = 0x47; // bit 6 is no level: M 0, A 7
    c.memory.replace(0, 4, QByteArray::fromHex("CAFEF00D"));
    scenario.iso15693 = {a, b, c};
    return scenario;
}

// The tag's block as it lies in its memory.
QByteArray TagBlock(const SimulatedBoard& board, int tag, int block) {
    return board.Iso15693Tags().at(size_t(tag)).Block(block);
}

} // namespace

class Iso15693StoryTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void inventoryListsThreeTags();
    void readSingleBlockShowsMostSignificantFirst();
    void writtenBlockReadsBack();
    void lockedBlockRefusesWrite();
    void afiAndDsfidWrittenAndLocked();
    void readMultipleBlocks();
    void writeMultipleBlocksOneBlockAtATime();
    void systemInfoAndUidMismatch();
    void quietTagLeavesInventory();
    void selectAndResetToReady();

private:
    // Set Protocol, an inventory of the three tags, then the command chosen, addressed to the
    // tag picked from the UID list. False when the page did not get there.
    bool AddressTag(int command, int uidIndex);

    std::unique_ptr<ToolFixture> m_tool;
    SimulatedBoard* m_board = nullptr;
    std::unique_ptr<PageDriver> m_page;
};

void Iso15693StoryTest::init() {
    m_tool = std::make_unique<ToolFixture>();
    m_board = &m_tool->AddBoard(3, ThreeTags(), kBurstReplies);
    m_page = std::make_unique<PageDriver>(OpenOverBoard(*m_tool, *m_board));
}

void Iso15693StoryTest::cleanup() {
    m_page.reset();
    m_board = nullptr;
    m_tool.reset();
}

bool Iso15693StoryTest::AddressTag(int command, int uidIndex) {
    if (!m_page->SetUpAndInventory())
        return false;
    m_page->ChooseCommand(command);
    m_page->SetChecked(IDC_ADDRESSED_FLAG, true);
    if (!m_page->Pick(IDC_UID, uidIndex))
        return false;
    m_board->ClearPayloads();
    m_tool->Mark();
    return true;
}

void Iso15693StoryTest::inventoryListsThreeTags() {
    PageDriver& page = *m_page;
    // Entries filled before the inventory, which empties them.
    page.ChooseCommand(IDC_WRITE_SINGLE_BLOCK);
    page.Type(IDC_FIRST_BLOCK, QStringLiteral("05"));
    page.Type(IDC_DATA, QStringLiteral("11223344"));

    QVERIFY(page.SetUpAndInventory());
    QCOMPARE(m_board->Payloads().last(), QStringLiteral("14040100"));
    const QList<ShownRow> rows{
        {"1", kUidA, "3", "2"}, {"8", kUidB, "5", "4"}, {"13", kUidC, "0", "7"}};
    QCOMPARE(page.Rows(), rows);
    QCOMPARE(page.UidEntries(), QStringList({kUidA, kUidB, kUidC}));
    QCOMPARE(page.Text(IDC_UID_COUNT), QStringLiteral("3"));
    QCOMPARE(page.Text(IDC_UID), kUidA);
    QCOMPARE(page.Text(IDC_FIRST_BLOCK), QString());
    QCOMPARE(page.Text(IDC_DATA), QString());

    page.ChooseCommand(IDC_READ_SINGLE_BLOCK);
    QVERIFY(page.Pick(IDC_UID, 1));
    QCOMPARE(page.Text(IDC_UID), kUidB);
    QVERIFY(page.Pick(IDC_UID, 2));
    QCOMPARE(page.Text(IDC_UID), kUidC);
    QVERIFY(m_tool->boxes.isEmpty());
}

void Iso15693StoryTest::readSingleBlockShowsMostSignificantFirst() {
    QVERIFY(AddressTag(IDC_READ_SINGLE_BLOCK, 1));
    m_page->Type(IDC_FIRST_BLOCK, QStringLiteral("00"));
    m_page->Execute();
    QCOMPARE(m_board->Payloads(), QStringList{"182020" + kUidBOnAir + "00"});
    QCOMPARE(LastReply(m_tool->TextsSinceMark()), QStringLiteral("[0001020304]"));
    QCOMPARE(m_page->Text(IDC_DATA), QStringLiteral("04030201"));
}

void Iso15693StoryTest::writtenBlockReadsBack() {
    QVERIFY(AddressTag(IDC_WRITE_SINGLE_BLOCK, 1));
    m_page->Type(IDC_FIRST_BLOCK, QStringLiteral("02"));
    m_page->Type(IDC_DATA, QStringLiteral("A1B2C3D4"));
    m_page->Execute();
    QCOMPARE(m_board->Payloads(), QStringList{"182021" + kUidBOnAir + "02" + "D4C3B2A1"});
    QCOMPARE(LastReply(m_tool->TextsSinceMark()), QStringLiteral("[00]"));
    QCOMPARE(TagBlock(*m_board, 1, 2), QByteArray::fromHex("D4C3B2A1"));

    // A fresh inventory empties the entries; the data shown next comes from the tag.
    QVERIFY(AddressTag(IDC_READ_SINGLE_BLOCK, 1));
    QCOMPARE(m_page->Text(IDC_DATA), QString());
    m_page->Type(IDC_FIRST_BLOCK, QStringLiteral("02"));
    m_page->Execute();
    QCOMPARE(m_page->Text(IDC_DATA), QStringLiteral("A1B2C3D4"));
    QVERIFY(m_tool->boxes.isEmpty());
}

void Iso15693StoryTest::lockedBlockRefusesWrite() {
    QVERIFY(AddressTag(IDC_LOCK_BLOCK, 1));
    m_page->Type(IDC_FIRST_BLOCK, QStringLiteral("01"));
    m_page->Execute();
    QCOMPARE(m_board->Payloads(), QStringList{"182022" + kUidBOnAir + "01"});
    QCOMPARE(LastReply(m_tool->TextsSinceMark()), QStringLiteral("[00]"));

    m_page->ChooseCommand(IDC_WRITE_SINGLE_BLOCK);
    QCOMPARE(m_page->Text(IDC_FIRST_BLOCK), QStringLiteral("01"));
    m_page->Type(IDC_DATA, QStringLiteral("55667788"));
    m_tool->Mark();
    m_page->Execute();
    QCOMPARE(LastReply(m_tool->TextsSinceMark()), QStringLiteral("[0112]"));
    QCOMPARE(m_page->Text(IDC_DATA), QStringLiteral("55667788"));
    QCOMPARE(TagBlock(*m_board, 1, 1), QByteArray::fromHex("05060708"));

    // The lock shows in the security status of blocks 0 to 2 ...
    m_page->ChooseCommand(IDC_GET_SECURITY_STATUS);
    m_page->Type(IDC_FIRST_BLOCK, QStringLiteral("00"));
    m_page->Type(IDC_BLOCK_COUNT, QStringLiteral("02"));
    m_tool->Mark();
    m_page->Execute();
    QCOMPARE(SentPayloads(m_tool->TextsSinceMark()), QStringList{"18202C" + kUidBOnAir + "0002"});
    QCOMPARE(LastReply(m_tool->TextsSinceMark()), QStringLiteral("[00000100]"));
    // ... and, with the Option flag, as the status byte after the block's data.
    m_page->ChooseCommand(IDC_READ_SINGLE_BLOCK);
    m_page->SetChecked(IDC_OPTION_FLAG, true);
    m_page->Type(IDC_FIRST_BLOCK, QStringLiteral("01"));
    m_page->Execute();
    QCOMPARE(m_board->Payloads().last(), "186020" + kUidBOnAir + "01");
    QCOMPARE(m_page->Text(IDC_DATA), QStringLiteral("0807060501"));
    QVERIFY(m_tool->boxes.isEmpty());
}

void Iso15693StoryTest::afiAndDsfidWrittenAndLocked() {
    QVERIFY(AddressTag(IDC_WRITE_AFI, 1));
    auto execute = [this] {
        m_tool->Mark();
        m_page->Execute();
        return LastReply(m_tool->TextsSinceMark());
    };
    m_page->Type(IDC_AFI, QStringLiteral("c2"));
    QCOMPARE(execute(), QStringLiteral("[00]"));
    QCOMPARE(m_board->Payloads().last(), "182027" + kUidBOnAir + "c2");
    m_page->ChooseCommand(IDC_LOCK_AFI);
    QCOMPARE(execute(), QStringLiteral("[00]"));
    m_page->ChooseCommand(IDC_WRITE_AFI);
    m_page->Type(IDC_AFI, QStringLiteral("0A"));
    QCOMPARE(execute(), QStringLiteral("[0112]"));

    m_page->ChooseCommand(IDC_WRITE_DSFID);
    m_page->Type(IDC_DSFID, QStringLiteral("5D"));
    QCOMPARE(execute(), QStringLiteral("[00]"));
    m_page->ChooseCommand(IDC_LOCK_DSFID);
    QCOMPARE(execute(), QStringLiteral("[00]"));
    QCOMPARE(m_board->Payloads().last(), "18202A" + kUidBOnAir);

    const BoardScenario::Iso15693Tag tag = m_board->Iso15693Tags().at(1);
    QCOMPARE(int(tag.afi), 0xC2);
    QCOMPARE(int(tag.dsfid), 0x5D);
    QVERIFY(tag.afiLocked && tag.dsfidLocked);
    m_page->ChooseCommand(IDC_GET_SYSTEM_INFO);
    m_page->Execute();
    QCOMPARE(m_page->Text(IDC_AFI), QStringLiteral("c2"));
    QCOMPARE(m_page->Text(IDC_DSFID), QStringLiteral("5d"));
    QVERIFY(m_tool->boxes.isEmpty());
}

void Iso15693StoryTest::readMultipleBlocks() {
    QVERIFY(AddressTag(IDC_READ_MULTIPLE_BLOCKS, 1));
    m_page->Type(IDC_FIRST_BLOCK, QStringLiteral("00"));
    m_page->Type(IDC_BLOCK_COUNT, QStringLiteral("01"));
    m_page->Execute();
    QCOMPARE(m_board->Payloads(), QStringList{"182023" + kUidBOnAir + "0001"});
    QCOMPARE(m_page->Text(IDC_DATA), QStringLiteral("0403020108070605"));

    // Past the tag's last block (1B) it answers with an error: its code shows, and the log
    // says that no block came.
    m_page->Type(IDC_FIRST_BLOCK, QStringLiteral("1A"));
    m_page->Type(IDC_BLOCK_COUNT, QStringLiteral("03"));
    m_tool->Mark();
    m_page->Execute();
    const QStringList texts = m_tool->TextsSinceMark();
    QCOMPARE(LastReply(texts), QStringLiteral("[0110]"));
    QCOMPARE(texts.last(),
             QStringLiteral("Read Multiple Blocks: 4 blocks asked, 0 blocks and 1 byte in reply"));
    QCOMPARE(m_page->Text(IDC_DATA), QStringLiteral("10"));
    QVERIFY(m_tool->boxes.isEmpty());
}

void Iso15693StoryTest::writeMultipleBlocksOneBlockAtATime() {
    QVERIFY(AddressTag(IDC_WRITE_MULTIPLE_BLOCKS, 1));
    m_page->Type(IDC_FIRST_BLOCK, QStringLiteral("10"));
    m_page->Type(IDC_BLOCK_COUNT, QStringLiteral("01"));
    m_page->Type(IDC_DATA, QStringLiteral("0102030405060708"));
    m_page->Execute();
    const QString head = "182021" + kUidBOnAir;
    QCOMPARE(m_board->Payloads(),
             QStringList({head + "10" + "04030201", head + "11" + "08070605"}));
    QCOMPARE(TagBlock(*m_board, 1, 0x10), QByteArray::fromHex("04030201"));
    QCOMPARE(TagBlock(*m_board, 1, 0x11), QByteArray::fromHex("08070605"));
    QCOMPARE(TagBlock(*m_board, 1, 0x12), QByteArray(4, '\0'));
    QVERIFY(m_tool->boxes.isEmpty());
}

void Iso15693StoryTest::systemInfoAndUidMismatch() {
    QVERIFY(AddressTag(IDC_GET_SYSTEM_INFO, 1));
    m_page->Execute();
    QCOMPARE(m_board->Payloads(), QStringList{"18202B" + kUidBOnAir});
    // As the tag sends them: 28 blocks and 4 bytes a block are the bytes 1B and 03.
    QCOMPARE(m_page->Text(IDC_DSFID), QStringLiteral("ab"));
    QCOMPARE(m_page->Text(IDC_AFI), QStringLiteral("e0"));
    QCOMPARE(m_page->Text(IDC_TAG_BLOCK_COUNT), QStringLiteral("1b"));
    QCOMPARE(m_page->Text(IDC_BLOCK_SIZE), QStringLiteral("03"));
    QVERIFY(m_tool->boxes.isEmpty());

    // The third tag typed in lower case: it answers, but its UID comes back in upper case.
    m_page->Type(IDC_UID, kUidC.toLower());
    m_tool->Mark();
    m_page->Execute();
    const QString mismatch =
        QStringLiteral("Invalid UID number in reply %1 !- %2").arg(kUidC, kUidC.toLower());
    QCOMPARE(m_tool->BoxTexts(), QStringList{mismatch});
    QCOMPARE(m_tool->boxes.first().caption, QStringLiteral("Talven"));
    QCOMPARE(m_tool->TextsSinceMark().last(), mismatch);
    QCOMPARE(m_page->Text(IDC_DSFID), QStringLiteral("ab"));
    QCOMPARE(m_page->Text(IDC_AFI), QStringLiteral("e0"));
    QCOMPARE(m_page->Text(IDC_TAG_BLOCK_COUNT), QStringLiteral("1b"));
    QCOMPARE(m_page->Text(IDC_BLOCK_SIZE), QStringLiteral("03"));
}

void Iso15693StoryTest::quietTagLeavesInventory() {
    QVERIFY(AddressTag(IDC_STAY_QUIET, 1));
    m_page->Execute();
    QCOMPARE(m_board->Payloads(), QStringList{"182002" + kUidBOnAir});

    m_page->ChooseCommand(IDC_INVENTORY);
    m_page->SetChecked(IDC_ADDRESSED_FLAG, false);
    m_page->Execute();
    QCOMPARE(m_board->Payloads().last(), QStringLiteral("14040100"));
    QCOMPARE(m_page->UidEntries(), QStringList({kUidA, kUidC}));
    QCOMPARE(m_page->Text(IDC_UID_COUNT), QStringLiteral("2"));
    QCOMPARE(m_page->Rows().size(), 2);
}

void Iso15693StoryTest::selectAndResetToReady() {
    PageDriver& page = *m_page;
    // Block 0 of the tag answering a read in select mode: not addressed, Select flag set.
    auto readSelected = [&] {
        page.ChooseCommand(IDC_READ_SINGLE_BLOCK);
        page.SetChecked(IDC_ADDRESSED_FLAG, false);
        page.SetChecked(IDC_SELECT_FLAG, true);
        page.Type(IDC_FIRST_BLOCK, QStringLiteral("00"));
        m_tool->Mark();
        page.Execute();
        return LastReply(m_tool->TextsSinceMark());
    };
    auto addressed = [&](int command, const QString& uid) {
        page.ChooseCommand(command);
        page.SetChecked(IDC_SELECT_FLAG, false);
        page.SetChecked(IDC_ADDRESSED_FLAG, true);
        page.Type(IDC_UID, uid);
        m_tool->Mark();
        page.Execute();
        return LastReply(m_tool->TextsSinceMark());
    };

    QVERIFY(page.SetUpAndInventory());
    QCOMPARE(readSelected(), QStringLiteral("[]")); // no tag selected yet
    QCOMPARE(m_board->Payloads().last(), QStringLiteral("18102000"));
    QCOMPARE(page.Text(IDC_DATA), QString());

    QCOMPARE(addressed(IDC_SELECT, kUidC), QStringLiteral("[00]"));
    QCOMPARE(readSelected(), QStringLiteral("[00CAFEF00D]"));
    QCOMPARE(page.Text(IDC_DATA), QStringLiteral("0DF0FECA"));

    // Selecting another tag puts the first back to ready.
    QCOMPARE(addressed(IDC_SELECT, kUidA), QStringLiteral("[00]"));
    QCOMPARE(readSelected(), QStringLiteral("[0011223344]"));
    QCOMPARE(page.Text(IDC_DATA), QStringLiteral("44332211"));

    QCOMPARE(addressed(IDC_RESET_TO_READY, kUidA), QStringLiteral("[00]"));
    QCOMPARE(readSelected(), QStringLiteral("[]"));
    QCOMPARE(page.Text(IDC_DATA), QStringLiteral("44332211"));
    QVERIFY(m_tool->boxes.isEmpty());
}

QTEST_MAIN(Iso15693StoryTest)
#include "tst_iso15693_story.moc"
