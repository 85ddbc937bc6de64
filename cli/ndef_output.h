#pragma once

#include "iso15693/ndef_records.h"
#include "result_output.h"

// A line per record of an NDEF message: its number from 1, TNF, type and what it means.
void PrintNdefRecord(const ResultOutput& out, int number, const NdefRecordView& record);
