#include "ansi/key_decoder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "text/pc_keyboard.h"
#include "text/screen.h"

namespace qolt {
namespace {

// A terminal writes a whole sequence at once, so a sequence that has begun and
// then hears nothing for this long is a fragment: it is dropped, never guessed at.
constexpr Millis SEQUENCE_STALL{1000};
// Parameters kept per sequence; a longer one is still swallowed to its end.
constexpr std::size_t MAX_PARAMS = 256;
constexpr std::size_t MAX_FIELDS = 4;
constexpr int EMPTY_FIELD = -1;
constexpr int LARGE_FIELD = 100000;

constexpr unsigned char BELL = 0x07;

// The button byte of a mouse report: the button in the low bits (3: released, in
// the older form), modifiers above them, then motion, the wheel and extra buttons.
constexpr int BUTTON_BITS = 0x03;
constexpr int BUTTON_RELEASED = 3;
constexpr int NOT_A_PRESS = 0x20 | 0x40 | 0x80;
// The older form adds this to every byte, so that each is printable.
constexpr int X10_OFFSET = 32;
constexpr unsigned char DEL = 0x7F;

bool is_intermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool is_parameter(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool is_final(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool is_c1(unsigned char byte) { return byte >= 0x80 && byte <= 0x9F; }

constexpr unsigned char CSI = 0x9B;
constexpr unsigned char SS3 = 0x8F;
constexpr unsigned char ST = 0x9C;
constexpr unsigned char UTF8_C1_LEAD = 0xC2;

bool is_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Fields {
    std::array<int, MAX_FIELDS> value{};
    std::size_t count = 0;
};

// A list of numbers split by ';' (each may be empty); nothing when the list
// has other bytes, such as the '<' of a mouse report or the '?' of a reply.
std::optional<Fields> parse_fields(std::string_view text) {
    Fields fields;
    if (text.empty()) return fields;
    int value = EMPTY_FIELD;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            const int so_far = value == EMPTY_FIELD ? 0 : value;
            value = std::min(so_far * 10 + (c - '0'), LARGE_FIELD);
            continue;
        }
        if (c != ';' || fields.count + 1 == MAX_FIELDS) return std::nullopt;
        fields.value[fields.count++] = value;
        value = EMPTY_FIELD;
    }
    fields.value[fields.count++] = value;
    return fields;
}

// xterm's modifier field, 1 plus a bit for each of Shift (1), Alt (2), Ctrl (4) and Meta
// (8), as the one modifier a PC keyboard reports: Alt before Ctrl before Shift. Nothing
// for Meta, which the PC keyboard has not.
std::optional<Modifier> xterm_modifier(int field) {
    if (field == EMPTY_FIELD || field <= 1) return Modifier::NONE;
    const int bits = field - 1;
    if ((bits & 8) != 0) return std::nullopt;
    if ((bits & 2) != 0) return Modifier::ALT;
    if ((bits & 4) != 0) return Modifier::CTRL;
    if ((bits & 1) != 0) return Modifier::SHIFT;
    return Modifier::NONE;
}

// The modifier of a key sent with no parameters, or as xterm's "1;modifier"; nothing for
// any other parameters.
std::optional<Modifier> plain_or_modified(const Fields& fields) {
    if (fields.count == 0) return Modifier::NONE;
    if (fields.count == 2 && (fields.value[0] == EMPTY_FIELD || fields.value[0] == 1))
        return xterm_modifier(fields.value[1]);
    return std::nullopt;
}

std::optional<unsigned char> letter_key(unsigned char final_byte) {
    switch (final_byte) {
    case 'A': return key::UP;
    case 'B': return key::DOWN;
    case 'C': return key::RIGHT;
    case 'D': return key::LEFT;
    case 'H': return key::HOME;
    case 'F': return key::END;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return static_cast<unsigned char>(key::F1 + (final_byte - 'P'));
    default: return std::nullopt;
    }
}

// A key without a character, with a modifier held, as the PC keyboard gives it.
struct NamedPress {
    unsigned char scan_code;
    Modifier modifier = Modifier::NONE;
};

// st's Insert and Delete (plain, with Ctrl, Delete with Shift) while the keypad
// is in normal mode: the terminal's own editing controls. While clicks count, a
// bare ESC [ M is Ctrl+Delete only when no report follows it.
std::optional<NamedPress> normal_mode_edit_key(const Fields& fields, unsigned char final_byte) {
    if (fields.count == 0) {
        if (final_byte == 'P') return NamedPress{key::DELETE_KEY};
        if (final_byte == 'M') return NamedPress{key::DELETE_KEY, Modifier::CTRL};
        if (final_byte == 'L') return NamedPress{key::INSERT, Modifier::CTRL};
    } else if (fields.count == 1) {
        if (fields.value[0] == 4 && final_byte == 'h') return NamedPress{key::INSERT};
        if (fields.value[0] == 2 && final_byte == 'K')
            return NamedPress{key::DELETE_KEY, Modifier::SHIFT};
    }
    return std::nullopt;
}

// rxvt's modified forms of the '~' keys end in '$' (Shift), '^' (Ctrl) or '@' (both).
Modifier rxvt_modifier(unsigned char final_byte) {
    switch (final_byte) {
    case '$': return Modifier::SHIFT;
    case '^':
    case '@': return Modifier::CTRL;
    default: return Modifier::NONE;
    }
}

// rxvt's shifted (CSI) and control (SS3) arrows.
std::optional<unsigned char> rxvt_arrow(unsigned char final_byte) {
    if (final_byte < 'a' || final_byte > 'd') return std::nullopt;
    return letter_key(static_cast<unsigned char>(final_byte - 'a' + 'A'));
}

// The number before '~' (or rxvt's '$', '^', '@').
std::optional<unsigned char> numbered_key(int number) {
    switch (number) {
    case 1:
    case 7: return key::HOME;
    case 2: return key::INSERT;
    case 3: return key::DELETE_KEY;
    case 4:
    case 8: return key::END;
    case 5: return key::PAGE_UP;
    case 6: return key::PAGE_DOWN;
    case 23: return key::F11;
    case 24: return key::F12;
    default: break;
    }
    if (number >= 11 && number <= 15) return static_cast<unsigned char>(key::F1 + (number - 11));
    // 16 was skipped by the terminal that set this numbering.
    if (number >= 17 && number <= 21) return static_cast<unsigned char>(key::F1 + (number - 12));
    return std::nullopt;
}

// A key numbered before '~' (xterm's modifier after it) or before rxvt's '$', '^', '@'.
std::optional<NamedPress> numbered_press(const Fields& fields, unsigned char final_byte) {
    if (fields.count < 1 || fields.value[0] == EMPTY_FIELD) return std::nullopt;
    std::optional<Modifier> modifier = rxvt_modifier(final_byte);
    if (final_byte == '~' && fields.count == 2) modifier = xterm_modifier(fields.value[1]);
    if (final_byte == '~' && fields.count > 2) return std::nullopt;
    const std::optional<unsigned char> scan_code = numbered_key(fields.value[0]);
    if (!scan_code || !modifier) return std::nullopt;
    return NamedPress{*scan_code, *modifier};
}

// The keypad in application mode.
std::optional<char> keypad_char(unsigned char final_byte) {
    if (final_byte >= 'p' && final_byte <= 'y') return static_cast<char>('0' + (final_byte - 'p'));
    switch (final_byte) {
    case 'M': return key::ENTER;
    case 'X': return '=';
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    default: return std::nullopt;
    }
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, Millis now, std::deque<Input>& keys) {
    // Whatever waited long enough before these bytes came is settled first.
    expire(now, keys);
    now_ = now;
    for (const char c : bytes) step(static_cast<unsigned char>(c), now, keys);
}

void KeyDecoder::set_mouse(bool on, int first_row) {
    mouse_ = on;
    first_row_ = first_row;
    if (!on) held_ = 0;
}

void KeyDecoder::expire(Millis now, std::deque<Input>& keys) {
    const auto due = deadline();
    if (!due || now < *due) return;
    now_ = now;
    if (state_ == State::ESCAPE) {
        emit(keys, key::plain(key::ESCAPE));
    } else if (state_ == State::MOUSE_X10) {
        if (x10_report_.empty())
            emit(keys, named_key_text(key::extended(key::DELETE_KEY), Modifier::CTRL));
    } else if (opener_ != 0) {
        // Nothing came after ESC [ and the like: a player typed Alt with that key.
        if (const auto scan_code = alt_code_of(static_cast<char>(opener_)))
            emit(keys, key::extended(*scan_code));
    }
    state_ = State::GROUND;
    opener_ = 0;
}

std::optional<Millis> KeyDecoder::deadline() const {
    switch (state_) {
    case State::GROUND: return std::nullopt;
    case State::ESCAPE: return last_byte_ + ESCAPE_WAIT;
    // A report comes in one piece; st's Ctrl+Delete alone.
    case State::MOUSE_X10: return last_byte_ + (x10_report_.empty() ? ESCAPE_WAIT : SEQUENCE_STALL);
    // ESC [ or ESC ( is the start of a sequence when a terminal sends it, but
    // Alt with '[' or '(' when a player types it; a terminal sends the rest at
    // once, a player's next key comes later.
    default: return last_byte_ + (opener_ != 0 ? ESCAPE_WAIT : SEQUENCE_STALL);
    }
}

void KeyDecoder::step(unsigned char byte, Millis now, std::deque<Input>& keys) {
    last_byte_ = now;
    opener_ = 0;
    switch (state_) {
    case State::GROUND: ground(byte, keys); return;
    case State::ESCAPE: escape(byte, keys); return;
    case State::CSI:
        if (csi(byte, keys)) return;
        break;
    default:
        if (sequence(byte, keys)) return;
        break;
    }
    // A byte that cannot belong to the sequence cuts it short: what came so far
    // is dropped and the byte counts on its own.
    state_ = State::GROUND;
    ground(byte, keys);
}

bool KeyDecoder::csi(unsigned char byte, std::deque<Input>& keys) {
    if (params_.empty() && !intermediates_) {
        if (byte == '[') {
            state_ = State::CSI_LINUX;
            return true;
        }
        if (byte == 'M' && mouse_) {
            state_ = State::MOUSE_X10;
            x10_report_.clear();
            return true;
        }
    }
    // rxvt ends the modified forms of the '~' keys with '$', which is
    // otherwise an intermediate byte.
    if (byte == '$' && !intermediates_ && !overflowed_ && is_digits(params_)) {
        finish_csi(byte, keys);
        state_ = State::GROUND;
        return true;
    }
    if (is_parameter(byte) || is_intermediate(byte)) {
        collect(byte);
        return true;
    }
    if (!is_final(byte)) return false;
    finish_csi(byte, keys);
    state_ = State::GROUND;
    return true;
}

bool KeyDecoder::sequence(unsigned char byte, std::deque<Input>& keys) {
    switch (state_) {
    case State::ESCAPE_INTERMEDIATE:
        if (is_intermediate(byte)) return true;
        if (!is_parameter(byte) && !is_final(byte)) return false;
        state_ = State::GROUND;
        return true;
    case State::CSI_LINUX:
        if (!is_final(byte)) return false;
        if (byte >= 'A' && byte <= 'E')
            emit(keys, key::extended(static_cast<unsigned char>(key::F1 + (byte - 'A'))));
        state_ = State::GROUND;
        return true;
    case State::SS3:
        if (is_parameter(byte) || is_intermediate(byte)) {
            collect(byte);
            return true;
        }
        if (!is_final(byte)) return false;
        finish_ss3(byte, keys);
        state_ = State::GROUND;
        return true;
    case State::MOUSE_X10:
        // Its three bytes are raw: any value may come.
        x10_report_.push_back(static_cast<char>(byte));
        if (x10_report_.size() < 3) return true;
        mouse_report(static_cast<unsigned char>(x10_report_[0]) - X10_OFFSET,
                     static_cast<unsigned char>(x10_report_[1]) - X10_OFFSET,
                     static_cast<unsigned char>(x10_report_[2]) - X10_OFFSET, false, keys);
        state_ = State::GROUND;
        return true;
    case State::STRING: string_byte(byte); return true;
    case State::STRING_ESCAPE:
        if (byte == '\\') {
            state_ = State::GROUND;
            return true;
        }
        // An ESC that is not the string terminator ends the string and begins
        // a sequence of its own.
        state_ = State::ESCAPE;
        escape(byte, keys);
        return true;
    default: return false;
    }
}

void KeyDecoder::string_byte(unsigned char byte) {
    if (byte == BELL) {
        state_ = State::GROUND;
        return;
    }
    if (byte == key::ESCAPE) {
        state_ = State::STRING_ESCAPE;
        return;
    }
    // A UTF-8 terminal's strings hold UTF-8 text: a byte from 0x80 to 0x9F is a control
    // only where it continues no character, or as the one byte after C2.
    if (utf8_terminal_ && string_left_ > 0 && byte >= 0x80 && byte <= 0xBF) {
        --string_left_;
        if (!(string_c2_ && is_c1(byte))) return;
    } else if (utf8_terminal_) {
        string_left_ = 0;
        string_c2_ = byte == UTF8_C1_LEAD;
        if (byte >= UTF8_C1_LEAD && byte <= 0xDF) string_left_ = 1;
        if (byte >= 0xE0 && byte <= 0xEF) string_left_ = 2;
        if (byte >= 0xF0 && byte <= 0xF4) string_left_ = 3;
    }
    if (!is_c1(byte)) return;
    // ST ends the string; any other control cuts it short, as an ESC does, and counts.
    state_ = State::GROUND;
    if (byte != ST) control(byte);
}

void KeyDecoder::ground(unsigned char byte, std::deque<Input>& keys) {
    if (is_c1(byte) && !utf8_terminal_) {
        utf8_left_ = 0;  // an unfinished character is dropped
        control(byte);
        return;
    }
    if (byte >= 0x80) {
        utf8(byte, keys);
        return;
    }
    utf8_left_ = 0;  // an unfinished character is dropped
    if (byte == key::ESCAPE) {
        state_ = State::ESCAPE;
        return;
    }
    if (byte < 0x20 || byte == DEL) {
        if (auto text = control_key(byte); !text.empty()) emit(keys, std::move(text));
        return;
    }
    emit(keys, key::plain(static_cast<char>(byte)));
}

std::string KeyDecoder::control_key(unsigned char byte) {
    switch (byte) {
    case '\0':                    // character 0 only ever starts an extended key
    case key::ESCAPE: return {};  // Escape waits to see what follows
    case DEL: return key::plain(key::BACKSPACE);
    case '\n': return key::plain(key::ENTER);  // some keypads send LF
    default: return byte < 0x20 ? key::plain(static_cast<char>(byte)) : std::string{};
    }
}

void KeyDecoder::escape(unsigned char byte, std::deque<Input>& keys) {
    if (is_c1(byte)) {
        // As before a second ESC: the first was a key of its own.
        emit(keys, key::plain(key::ESCAPE));
        control(byte);
        return;
    }
    switch (byte) {
    case key::ESCAPE:
        // The first Escape was a key of its own; the second waits in its turn.
        emit(keys, key::plain(key::ESCAPE));
        return;
    case '[':
        start_sequence(State::CSI);
        opener_ = byte;
        return;
    case 'O':
        start_sequence(State::SS3);
        opener_ = byte;
        return;
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X':
        start_string();
        opener_ = byte;
        return;
    default: break;
    }
    if (is_intermediate(byte)) {
        state_ = State::ESCAPE_INTERMEDIATE;
        opener_ = byte;
        return;
    }
    state_ = State::GROUND;
    if (byte >= 0x80) {
        // Alt with a non-ASCII character: decoded only to be swallowed whole.
        utf8(byte, keys);
        utf8_alt_ = utf8_left_ > 0;
        return;
    }
    if (const auto scan_code = alt_code_of(static_cast<char>(byte))) {
        emit(keys, key::extended(*scan_code));
        return;
    }
    // Alt with Enter, Backspace or Tab: the keys that have a control character of their own.
    std::string alone;
    if (byte == key::ENTER) alone = key::plain(key::ENTER);
    if (byte == DEL || byte == key::BACKSPACE) alone = key::plain(key::BACKSPACE);
    if (byte == '\t') alone = key::plain('\t');
    if (auto text = named_key_text(alone, Modifier::ALT); !text.empty())
        emit(keys, std::move(text));
}

void KeyDecoder::utf8(unsigned char byte, std::deque<Input>& keys) {
    if (byte <= 0xBF) {
        if (utf8_left_ == 0 || byte < utf8_low_ || byte > utf8_high_) {
            // A byte that continues no character: from 0x80 to 0x9F it can only be an 8-bit
            // control, which opens its sequence as in any other locale; above, it is nothing.
            utf8_left_ = 0;
            if (is_c1(byte)) control(byte);
            return;
        }
        utf8_code_ = static_cast<char32_t>((utf8_code_ << 6) | (byte & 0x3FU));
        utf8_low_ = 0x80;
        utf8_high_ = 0xBF;
        if (--utf8_left_ > 0) return;
        if (utf8_code_ <= 0x9F) {
            // C2 80 to C2 9F: a C1 control in UTF-8.
            if (utf8_alt_) emit(keys, key::plain(key::ESCAPE));
            control(static_cast<unsigned char>(utf8_code_));
            return;
        }
        if (utf8_alt_) return;
        if (auto text = typed_key_text(utf8_code_); !text.empty()) emit(keys, std::move(text));
        return;
    }
    start_utf8(byte);
}

void KeyDecoder::start_utf8(unsigned char byte) {
    // Anything unfinished before a lead byte is dropped. The ranges of the second
    // byte keep out overlong forms, surrogates and code points past U+10FFFF.
    utf8_alt_ = false;
    utf8_low_ = 0x80;
    utf8_high_ = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
        utf8_left_ = 1;
        utf8_code_ = byte & 0x1FU;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        utf8_left_ = 2;
        utf8_code_ = byte & 0x0FU;
        if (byte == 0xE0) utf8_low_ = 0xA0;
        if (byte == 0xED) utf8_high_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        utf8_left_ = 3;
        utf8_code_ = byte & 0x07U;
        if (byte == 0xF0) utf8_low_ = 0x90;
        if (byte == 0xF4) utf8_high_ = 0x8F;
    } else {
        utf8_left_ = 0;  // 0xC0, 0xC1 and 0xF5-0xFF never start a character
    }
}

void KeyDecoder::control(unsigned char byte) {
    switch (byte) {
    case CSI: start_sequence(State::CSI); return;
    case SS3: start_sequence(State::SS3); return;
    case 0x90:  // DCS
    case 0x9D:  // OSC
    case 0x98:  // SOS
    case 0x9E:  // PM
    case 0x9F:  // APC
        start_string();
        return;
    default: state_ = State::GROUND; return;  // the other controls are no keys
    }
}

void KeyDecoder::start_string() {
    state_ = State::STRING;
    string_left_ = 0;
    string_c2_ = false;
}

void KeyDecoder::start_sequence(State state) {
    state_ = state;
    params_.clear();
    intermediates_ = false;
    malformed_ = false;
    overflowed_ = false;
}

void KeyDecoder::collect(unsigned char byte) {
    if (is_intermediate(byte)) {
        intermediates_ = true;
        return;
    }
    if (intermediates_) malformed_ = true;  // parameters must come before intermediates
    if (params_.size() == MAX_PARAMS) {
        overflowed_ = true;
        return;
    }
    params_.push_back(static_cast<char>(byte));
}

void KeyDecoder::finish_csi(unsigned char final_byte, std::deque<Input>& keys) {
    if (malformed_ || overflowed_ || intermediates_) return;
    if (mouse_ && params_.starts_with('<')) {
        sgr_mouse_report(final_byte, keys);
        return;
    }
    const auto fields = parse_fields(params_);
    if (!fields) return;

    const bool rxvt_end = final_byte == '$' || final_byte == '^' || final_byte == '@';
    std::optional<NamedPress> named;
    if (final_byte == '~' || (rxvt_end && is_digits(params_))) {
        named = numbered_press(*fields, final_byte);
    } else if (const auto edit = normal_mode_edit_key(*fields, final_byte)) {
        named = edit;
    } else if (fields->count == 0 && final_byte == 'Z') {
        // Back tab: Shift with Tab, which has a character of its own when alone.
        if (auto text = named_key_text(key::plain('\t'), Modifier::SHIFT); !text.empty())
            emit(keys, std::move(text));
        return;
    } else if (fields->count == 0 && rxvt_arrow(final_byte)) {
        named = NamedPress{*rxvt_arrow(final_byte), Modifier::SHIFT};
    } else if (const auto modifier = plain_or_modified(*fields)) {
        if (const auto scan_code = letter_key(final_byte))
            named = NamedPress{*scan_code, *modifier};
    }
    if (named) emit_named(named->scan_code, named->modifier, keys);
}

void KeyDecoder::emit_named(unsigned char scan_code, Modifier modifier,
                            std::deque<Input>& keys) const {
    if (auto text = named_key_text(key::extended(scan_code), modifier); !text.empty())
        emit(keys, std::move(text));
}

// SGR: ESC [ < button ; column ; row, then M for a press and m for a release.
void KeyDecoder::sgr_mouse_report(unsigned char final_byte, std::deque<Input>& keys) {
    const auto fields = parse_fields(std::string_view(params_).substr(1));
    if (!fields || fields->count != 3 ||
        std::any_of(fields->value.begin(), fields->value.begin() + 3,
                    [](int value) { return value == EMPTY_FIELD; }))
        return;
    if (final_byte != 'M' && final_byte != 'm') return;
    mouse_report(fields->value[0], fields->value[1], fields->value[2], final_byte == 'm', keys);
}

void KeyDecoder::mouse_report(int button, int col, int row, bool released,
                              std::deque<Input>& keys) {
    // Motion, the wheel and the extra buttons press nothing.
    if ((button & NOT_A_PRESS) != 0) return;
    const int screen_row = row + first_row_ - 1;
    const bool on_screen =
        col >= 1 && col <= Screen::COLS && screen_row >= 1 && screen_row <= Screen::ROWS;
    auto emit_click = [&](int bits, bool pressed) {
        if (!on_screen) return;
        emit(keys, Click{static_cast<MouseButton>(bits + 1), screen_row, col, pressed});
    };
    if ((button & BUTTON_BITS) == BUTTON_RELEASED) {
        // The older form says only that the buttons went up.
        for (int bits = 0; bits < BUTTON_RELEASED; ++bits) {
            if ((held_ & (1U << static_cast<unsigned>(bits))) != 0) emit_click(bits, false);
        }
        held_ = 0;
        return;
    }
    const unsigned bit = 1U << static_cast<unsigned>(button & BUTTON_BITS);
    if (released) {
        held_ &= ~bit;
    } else {
        held_ |= bit;
    }
    emit_click(button & BUTTON_BITS, !released);
}

void KeyDecoder::finish_ss3(unsigned char final_byte, std::deque<Input>& keys) {
    if (malformed_ || overflowed_ || intermediates_) return;
    const auto fields = parse_fields(params_);
    if (!fields) return;
    // Old xterms send a modifier as "1;5" or a bare "5".
    std::optional<Modifier> modifier = Modifier::NONE;
    if (fields->count > 0) modifier = xterm_modifier(fields->value[fields->count - 1]);
    if (const auto scan_code = letter_key(final_byte)) {
        if (modifier) emit_named(*scan_code, *modifier, keys);
    } else if (const auto arrow = rxvt_arrow(final_byte)) {
        // rxvt's arrows with Ctrl.
        emit_named(*arrow, Modifier::CTRL, keys);
    } else if (const auto ch = keypad_char(final_byte)) {
        emit(keys, key::plain(*ch));
    }
}

void KeyDecoder::emit(std::deque<Input>& keys, std::string text) const {
    keys.push_back(Input::of_key(std::move(text), now_));
}

void KeyDecoder::emit(std::deque<Input>& keys, const Click& click) const {
    keys.push_back(Input::of_click(click, now_));
}

}  // namespace qolt
