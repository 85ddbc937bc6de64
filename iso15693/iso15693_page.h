#pragma once

#include "protocol_defaults_display.h"
#include "ui/data_exchange.h"
#include "ui/dialog.h"

// The "15693" page: sets the reader up for ISO 15693, runs one tag command at a time and shows
// what the tags answered.
class Iso15693Page : public Dialog {
    Q_OBJECT
public:
    explicit Iso15693Page(ProtocolDefaultsDisplay& switches);

    void OnCommandChoice();
    void OnSelectBox();
    void OnSetProtocol();
    void OnExecute();
    void OnUidChoice();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    void EnableEntriesFor(int command);
    void LabelFlagBoxesFor(int command);
    void ShowReply(const QString& reply);
    void ShowInventory(const QString& reply);

    ProtocolDefaultsDisplay& m_switches;

    ListViewControl m_tagList;
    ButtonControl m_addressedBox;
    ButtonControl m_selectBox;
    ComboBoxControl m_codingModeCombo;
    ComboBoxControl m_uidCombo;
    int m_command = -1;
    QString m_blockCount;
    QString m_afi;
    QString m_data;
    QString m_dsfid;
    int m_highDataRate = 0;
    QString m_codingModeText = QStringLiteral("1 out of 4");
    QString m_firstBlock;
    int m_select = 0;
    QString m_uid;
    int m_option = 0;
    int m_addressed = 0;
    int m_doubleSubCarrier = 0;
    QString m_uidCount;
    QString m_blockSize;
    QString m_tagBlockCount;
    int m_power = 0;
};
