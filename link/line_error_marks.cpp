#include "line_error_marks.h"

namespace {

constexpr char kEscape = '\377';

} // namespace

LineErrorMarks::Result LineErrorMarks::Decode(char* bytes, long count) {
    Result result;
    for (long i = 0; i < count; ++i) {
        const char byte = bytes[i];
        switch (m_state) {
        case State::Data:
            if (byte == kEscape)
                m_state = State::Escape;
            else
                bytes[result.length++] = byte;
            break;
        case State::Escape:
            if (byte == '\0') {
                m_state = State::Marked;
            } else {
                // 377 377 is a data byte 377. Anything else never follows a 377 from the line
                // discipline; both bytes are kept as they came.
                if (byte != kEscape)
                    bytes[result.length++] = kEscape;
                bytes[result.length++] = byte;
                m_state = State::Data;
            }
            break;
        case State::Marked:
            // 377 0 0 is a break, 377 0 c a byte with a framing or parity error.
            m_state = State::Data;
            result.error = true;
            return result;
        }
    }
    return result;
}
