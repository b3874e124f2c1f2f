/*
 * Feeds terminal byte strings to the state machine at made-up times and compares what comes out,
 * turned into words, with expected lists. Most checks are table rows run through decode and
 * decode_split, which copy a prepared decoder, so one row can be tried whole, a byte at a time and
 * cut in two. The others drive a decoder by hand, because they look at its deadline or held
 * buttons between feeds. Nothing sleeps: time is only a number handed in, it never goes back for a
 * decoder, and a pending wait is settled by calling expire() at its own deadline.
 */
#include "ansi/key_decoder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testing/input_words.h"
#include "testing/pc_keyboard_cases.h"

namespace qolt {
namespace {

using Keys = std::vector<std::string>;

// A std::string, so that E + "[A" joins text. It also keeps the escape apart from what follows: in
// one literal, "\x1bB" would read the B as a further hex digit.
const std::string E{"\x1b"};

// The word expected for a key that has no character, given by its scan code: ext(30) is what ESC a
// must produce.
std::string ext(unsigned char scan_code) { return key::extended(scan_code); }
// Takes an unsigned char so that code page values from 0x80 up can be written as plain numbers,
// such as ch(0x82) for the e-acute that arrives as C3 A9.
std::string ch(unsigned char c) { return key::plain(static_cast<char>(c)); }

using testing::click_word;

// The keys' texts and the clicks' words, in order.
Keys to_keys(const std::deque<Input>& inputs) { return testing::input_words(inputs); }

// Feeds `bytes` in one go (ms_between 0) or a byte at a time `ms_between`
// apart, then lets whatever is still pending run out, as a backend would.
Keys decode(std::string_view bytes, int ms_between, const KeyDecoder& start = KeyDecoder{}) {
    // Works on a copy, so a caller can prepare one decoder (UTF-8 off, mouse on) and start every
    // run from that same state.
    KeyDecoder decoder = start;
    std::deque<Input> keys;
    if (ms_between == 0) {
        // All bytes share time 0, so no wait can run out between them and ESC a can only be Alt+a.
        decoder.feed(bytes, Millis{0}, keys);
    } else {
        Millis now{0};
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Byte i arrives at i * ms_between: with 30, three bytes come at 0, 30 and 60 ms.
            // One-byte reads make the decoder carry all its progress from call to call.
            decoder.feed(bytes.substr(i, 1), now, keys);
            now += Millis{ms_between};
        }
    }
    // One call at the deadline has to settle everything that is left. A row of a lone Escape gets
    // its key only here, at 40 ms; a row that ends in a finished key has no deadline and skips
    // this.
    if (const auto due = decoder.deadline()) decoder.expire(*due, keys);
    EXPECT_FALSE(decoder.deadline().has_value()) << "still pending after its deadline";
    return to_keys(keys);
}

// Decodes `bytes` that arrive in two reads, the first of `at` bytes.
Keys decode_split(std::string_view bytes, std::size_t at, const KeyDecoder& start = KeyDecoder{}) {
    KeyDecoder decoder = start;
    std::deque<Input> keys;
    decoder.feed(bytes.substr(0, at), Millis{0}, keys);
    // The 2 ms gap is far below the 40 ms Escape wait, so a cut at any point must give the same
    // keys as one read. Only state kept in the decoder can join the two halves.
    decoder.feed(bytes.substr(at), Millis{2}, keys);
    if (const auto due = decoder.deadline()) decoder.expire(*due, keys);
    return to_keys(keys);
}

// One table row: `what` names it in a failure message, and an empty `keys` means that the bytes
// must yield nothing at all, as for Alt+^.
struct Case {
    const char* what;
    std::string bytes;
    Keys keys;
};

// What an xterm sends for each press of the keyboard table.
std::string terminal_bytes(const testing_keys::Press& press) {
    using testing_keys::Press;
    // TYPED and ALT are answered inside the switch; only NAMED goes on to the table and the
    // modifier rules below it.
    switch (press.kind) {
    case Press::TYPED: return testing_keys::utf8(press.character);
    case Press::ALT: {
        auto c = static_cast<char>(press.character);
        // Shift changes only the letters a to z: 'q' becomes 'q' - 'a' + 'A', which is 'Q', so
        // Alt+Shift+Q is ESC Q. Any other character is sent as the press gives it.
        if (press.shift && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return E + c;
    }
    case Press::NAMED: break;
    }
    static const std::map<std::string, std::string> NAMED{
        {"Enter", "\r"},       {"Escape", E},         {"Backspace", "\x7f"},
        {"Tab", "\t"},         {"Up", E + "[A"},      {"Down", E + "[B"},
        {"Right", E + "[C"},   {"Left", E + "[D"},    {"Home", E + "[H"},
        {"End", E + "[F"},     {"PageUp", E + "[5~"}, {"PageDown", E + "[6~"},
        {"Insert", E + "[2~"}, {"Delete", E + "[3~"}, {"F1", E + "OP"},
        {"F2", E + "OQ"},      {"F3", E + "OR"},      {"F4", E + "OS"},
        {"F5", E + "[15~"},    {"F6", E + "[17~"},    {"F7", E + "[18~"},
        {"F8", E + "[19~"},    {"F9", E + "[20~"},    {"F10", E + "[21~"},
        {"F11", E + "[23~"},   {"F12", E + "[24~"},
    };
    // at() throws for a name that the map lacks, so a key added to the shared table without bytes
    // here makes the tests fail instead of being passed over.
    const std::string plain = NAMED.at(press.name);
    if (press.modifier == Modifier::NONE) return plain;
    const std::string name = press.name;
    // Any modifier on Tab gives the same bytes, since the modifier is not looked at again before
    // this return.
    if (name == "Tab") return E + "[Z";
    // These two have no field to carry a modifier. Alt puts an Escape in front (ESC CR for
    // Alt+Enter), while Shift and Ctrl send the plain byte and so cannot be told from the bare
    // key.
    if (name == "Enter" || name == "Backspace") {
        return press.modifier == Modifier::ALT ? E + plain : plain;
    }
    // xterm's modifier field: 1, plus 1 for Shift, 2 for Alt, 4 for Ctrl.
    const char* field = press.modifier == Modifier::SHIFT ? "2"
                        : press.modifier == Modifier::ALT ? "3"
                                                          : "5";
    // "ESC [ 5 ~" becomes "ESC [ 5 ; m ~"; "ESC [ A" and "ESC O P" become "ESC [ 1 ; m A".
    if (plain.back() == '~') return plain.substr(0, plain.size() - 1) + ";" + field + "~";
    // Only the last byte of the plain form is kept, so the O of ESC O P is replaced too: Shift+F1
    // becomes ESC [ 1 ; 2 P, and Alt+Up becomes ESC [ 1 ; 3 A.
    return E + "[1;" + field + plain.back();
}

// Swallowed sequences are followed by "x" to show that decoding goes on after them.
const std::vector<Case>& cases() {
    // A row's result must not depend on how its bytes are spaced within the Escape wait, because
    // each row is also run with gaps and cuts. Rows that stop at an opener, such as ESC O, get
    // their Alt key from the final expire(). The NUL row passes its length, since a string built
    // from the bare literal would end at the zero byte.
    static const std::vector<Case> CASES{
        {"letters and digits", "aZ9 ", {"a", "Z", "9", " "}},
        {"Enter is CR", "\r", {ch(key::ENTER)}},
        {"LF is Enter, as keypad Enter in some terminals", "\n", {ch(key::ENTER)}},
        {"Backspace as BS", "\b", {ch(key::BACKSPACE)}},
        {"Backspace as DEL", "\x7f", {ch(key::BACKSPACE)}},
        {"control keys", "\x03\x1a\t\x01", {ch(key::CTRL_C), ch(key::CTRL_Z), ch('\t'), ch(1)}},
        {"NUL is no key", std::string("\0x", 2), {"x"}},

        {"lone Escape", E, {ch(key::ESCAPE)}},
        {"Escape Escape", E + E, {ch(key::ESCAPE), ch(key::ESCAPE)}},
        {"Escape then an arrow", E + E + "[A", {ch(key::ESCAPE), ext(key::UP)}},
        {"Escape after a key", "a" + E, {"a", ch(key::ESCAPE)}},

        {"Alt+letter then a letter", E + "ab", {ext(30), "b"}},
        {"Alt+punctuation", E + ";x", {ext(39), "x"}},
        {"Alt+shifted punctuation", E + "{x", {"x"}},
        {"Alt+Backspace as DEL", E + "\x7fx", {ext(14), "x"}},
        {"Alt+Backspace as BS", E + "\bx", {ext(14), "x"}},
        {"Alt+Enter", E + "\rx", {ext(28), "x"}},
        {"Alt+Tab", E + "\tx", {ext(165), "x"}},
        {"Alt+e-acute", E + "\xc3\xa9x", {"x"}},

        {"application Up", E + "OA", {ext(key::UP)}},
        {"application Left", E + "OD", {ext(key::LEFT)}},
        {"application Home", E + "OH", {ext(key::HOME)}},
        {"application End", E + "OF", {ext(key::END)}},
        {"tmux Home", E + "[1~", {ext(key::HOME)}},
        {"tmux End", E + "[4~", {ext(key::END)}},
        {"rxvt Home", E + "[7~", {ext(key::HOME)}},
        {"rxvt End", E + "[8~", {ext(key::END)}},
        {"F1 PuTTY", E + "[11~", {ext(key::F1)}},
        {"F4 PuTTY", E + "[14~", {ext(62)}},
        {"F6", E + "[17~", {ext(64)}},

        {"Shift+F3 CSI", E + "[1;2R", {ext(86)}},
        {"Ctrl+Shift+Left is Ctrl+Left", E + "[1;6D", {ext(115)}},
        {"Ctrl+Alt+Left is Alt+Left", E + "[1;7D", {ext(155)}},
        {"Meta+Left is no key", E + "[1;9Dx", {"x"}},
        {"Ctrl+F1 old xterm", E + "O1;5P", {ext(94)}},
        {"Ctrl+F1 bare modifier", E + "O5P", {ext(94)}},
        {"Shift+F2 bare modifier", E + "O2Q", {ext(85)}},
        {"Ctrl+Left old xterm", E + "O5D", {ext(115)}},

        {"rxvt Shift+Insert", E + "[2$", {ext(key::INSERT)}},
        {"rxvt Ctrl+Delete", E + "[3^", {ext(147)}},
        {"rxvt Ctrl+Shift+PgUp", E + "[5@", {ext(132)}},
        {"rxvt Ctrl+F1", E + "[11^", {ext(94)}},
        {"rxvt Shift+Up", E + "[a", {ext(key::UP)}},
        {"rxvt Shift+Left", E + "[d", {ext(key::LEFT)}},
        {"rxvt Ctrl+Down", E + "Ob", {ext(145)}},
        {"rxvt Ctrl+Right", E + "Oc", {ext(116)}},

        {"Linux F1", E + "[[A", {ext(key::F1)}},
        {"Linux F5", E + "[[E", {ext(63)}},
        {"Linux unknown", E + "[[Zx", {"x"}},

        {"Alt+Shift+O alone", E + "O", {ext(24)}},
        {"Alt+Shift+P alone", E + "P", {ext(25)}},
        {"Alt+Shift+X alone", E + "X", {ext(45)}},
        {"Alt+^ alone", E + "^", {}},
        {"Alt+_ alone", E + "_", {}},
        {"Alt+( alone", E + "(", {}},

        {"keypad Enter", E + "OM", {ch(key::ENTER)}},
        {"keypad operators",
         E + "Oj" + E + "Ok" + E + "Ol" + E + "Om" + E + "On" + E + "Oo",
         {"*", "+", ",", "-", ".", "/"}},
        {"keypad digits",
         E + "Op" + E + "Oq" + E + "Or" + E + "Os" + E + "Ot" + E + "Ou" + E + "Ov" + E + "Ow" + E +
             "Ox" + E + "Oy",
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"keypad equals", E + "OX", {"="}},

        {"SGR mouse press", E + "[<0;12;5Mx", {"x"}},
        {"SGR mouse release", E + "[<0;12;5mx", {"x"}},
        {"urxvt mouse", E + "[32;12;5Mx", {"x"}},
        {"st Delete", E + "[P", {ext(key::DELETE_KEY)}},
        {"st Insert", E + "[4h", {ext(key::INSERT)}},
        {"st Ctrl+Delete, not a mouse report", E + "[M123", {ext(147), "1", "2", "3"}},
        {"st Ctrl+Insert", E + "[L", {ext(146)}},
        {"st Shift+Delete", E + "[2K", {ext(key::DELETE_KEY)}},
        {"Shift+F1 CSI", E + "[1;2P", {ext(84)}},
        {"other modes are no key", E + "[4;1h" + E + "[?4hx", {"x"}},
        {"focus in and out", E + "[I" + E + "[Ox", {"x"}},
        {"cursor report", E + "[12;40Rx", {"x"}},
        {"device attributes", E + "[?64;1;2c" + E + "[>0;276;0cx", {"x"}},
        {"mode report", E + "[?1;2$y" + E + "[2;1$yx", {"x"}},
        {"kitty key", E + "[97;5ux", {"x"}},
        {"modifyOtherKeys", E + "[27;5;13~x", {"x"}},
        {"unknown tilde key", E + "[99~x", {"x"}},
        {"keypad 5", E + "[E" + E + "OEx", {"x"}},
        {"paste", E + "[200~1a" + E + "[201~x", {"1", "a", "x"}},
        {"OSC to BEL", E + "]11;rgb:0000/1f1f/ffff\ax", {"x"}},
        {"OSC to ST", E + "]0;title 42" + E + "\\x", {"x"}},
        {"OSC cut by a sequence", E + "]0;t" + E + "[A", {ext(key::UP)}},
        {"DCS", E + "P1$r0;1m" + E + "\\x", {"x"}},
        {"APC", E + "_Gi=1;OK" + E + "\\x", {"x"}},
        {"PM", E + "^note" + E + "\\x", {"x"}},
        {"SOS", E + "Xabc" + E + "\\x", {"x"}},
        {"other ESC controls", E + "(B" + E + "#8" + E + " Fx", {"x"}},
        {"sequence cut by a control key", E + "[1;5\r", {ch(key::ENTER)}},
        {"sequence cut by Escape", E + "[1" + E + "[A", {ext(key::UP)}},
        {"flood of parameters", E + "[" + std::string(300, '1') + "Ax", {"x"}},

        {"u-umlaut and A-ring", "\xc3\xbc\xc3\x85", {ch(0x81), ch(0x8f)}},
        {"euro sign, not in the code page", "\xe2\x82\xacx", {"x"}},
        {"emoji", "\xf0\x9f\x98\x80x", {"x"}},
        {"left arrow glyph is not Escape", "\xe2\x86\x90x", {"x"}},
        {"note glyph is not Enter", "\xe2\x99\xaax", {"x"}},
        {"truncated before ASCII", "\xc3x\xe2\x96y", {"x", "y"}},
        {"truncated before a lead", "\xe2\xc3\xa9", {ch(0x82)}},
        {"stray continuation", "\xa9x", {"x"}},
        {"overlong slash", "\xc0\xafx\xe0\x80\xafy", {"x", "y"}},
        {"overlong e-acute", "\xe0\x83\xa9x\xc1\xa9y", {"x", "y"}},
        {"surrogate", "\xed\xa0\x80x", {"x"}},
        {"past U+10FFFF", "\xf4\x90\x80\x80x", {"x"}},
        {"bytes that are never UTF-8", "\xff\xfe\xc1\x81x", {"x"}},
        {"Latin-1 e-acute alone", "\xe9x", {"x"}},
    };
    return CASES;
}

// The edition's own cases, then the keyboard table that every edition shares.
const std::vector<Case>& all_cases() {
    // The shared table describes presses, not bytes, so terminal_bytes is handed over to turn them
    // into what this terminal sends. The joined table is built once and then walked by three
    // tests.
    static const std::vector<Case> ALL = testing_keys::with_shared_cases(cases(), terminal_bytes);
    return ALL;
}

TEST(KeyDecoderTest, TableInOneFeed) {
    for (const auto& c : all_cases()) {
        // EXPECT_EQ lets the loop go on after a failure, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode(c.bytes, 0), c.keys);
    }
}

TEST(KeyDecoderTest, TableByteByByteSomeMillisecondsApart) {
    // The largest gap must stay below the 40 ms Escape wait, or a lone ESC would become a key
    // before the rest came. A whole sequence may take longer than that: the four bytes of ESC [ 3
    // ~ at 30 ms apart end 90 ms after the Escape, because the wait counts from the latest byte.
    for (const int ms : {1, 10, 30}) {
        for (const auto& c : all_cases()) {
            SCOPED_TRACE(std::string(c.what) + ", ms apart: " + std::to_string(ms));
            EXPECT_EQ(decode(c.bytes, ms), c.keys);
        }
    }
}

TEST(KeyDecoderTest, TableSplitAnywhereAcrossTwoFeeds) {
    for (const auto& c : all_cases()) {
        // Starting at 1 and stopping before the size leaves at least one byte in each read; a
        // one-byte row has no cut to try.
        for (std::size_t at = 1; at < c.bytes.size(); ++at) {
            SCOPED_TRACE(std::string(c.what) + ", split at " + std::to_string(at));
            EXPECT_EQ(decode_split(c.bytes, at), c.keys);
        }
    }
}

TEST(KeyDecoderTest, ManyKeysInOneStreamInOddChunks) {
    const std::string stream = "w" + E + "[A" + E + "[<0;3;4M" + "s" + E + "[P" + E + "OP" + E +
                               "[200~7" + E + "[201~" + "\xc3\xa9" + E + "[3;5~" + "\r";
    // The mouse report and the two paste marks in the stream have no entry here: clicks are off by
    // default, and of the paste only the typed 7 remains.
    const Keys expected{"w", ext(key::UP), "s",      ext(key::DELETE_KEY), ext(key::F1),
                        "7", ch(0x82),     ext(147), ch(key::ENTER)};
    // Different sizes put the cuts in different places: with 2 the first read is "w" and ESC, and
    // the arrow's "[A" comes in the next.
    for (const std::size_t chunk : {2U, 3U, 5U, 7U}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        KeyDecoder decoder;
        std::deque<Input> keys;
        // substr clamps the last piece to what is left, so the size need not divide the stream.
        for (std::size_t at = 0; at < stream.size(); at += chunk)
            decoder.feed(std::string_view(stream).substr(at, chunk), Millis{0}, keys);
        EXPECT_EQ(to_keys(keys), expected);
        // The stream ends in Enter, a complete key, so nothing may still be waiting even though
        // expire() was never called.
        EXPECT_FALSE(decoder.deadline().has_value());
    }
}

TEST(KeyDecoderTest, LoneEscapeBecomesAKeyOnceItsWaitHasPassed) {
    // Checked when compiling: a wait of 20 ms or less, or of 50 ms or more, does not build.
    static_assert(KeyDecoder::ESCAPE_WAIT > Millis{20} && KeyDecoder::ESCAPE_WAIT < Millis{50});
    KeyDecoder decoder;
    std::deque<Input> keys;
    const Millis due = Millis{1000} + KeyDecoder::ESCAPE_WAIT;
    EXPECT_FALSE(decoder.deadline().has_value());
    decoder.feed(E, Millis{1000}, keys);
    EXPECT_EQ(decoder.deadline(), due);
    // One millisecond early, at 1039, expire() must neither give a key nor move the deadline. At
    // 1040 exactly the wait is over, so the limit itself counts as passed.
    decoder.expire(due - Millis{1}, keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(decoder.deadline(), due);
    decoder.expire(due, keys);
    EXPECT_EQ(to_keys(keys), Keys{ch(key::ESCAPE)});
    EXPECT_FALSE(decoder.deadline().has_value());
}

TEST(KeyDecoderTest, ByteAfterEscapeIsAltOnlyWithinTheWait) {
    struct Timed {
        int ms;
        Keys keys;
    };
    // The edge lies between 39 and 40 ms. No expire() is called here, so feed() itself has to
    // settle an elapsed wait before it takes the new byte; otherwise a late "a" would still turn
    // into Alt+a.
    for (const auto& [ms, expected] :
         {Timed{10, {ext(30)}}, Timed{39, {ext(30)}}, Timed{40, {ch(key::ESCAPE), "a"}},
          Timed{400, {ch(key::ESCAPE), "a"}}}) {
        SCOPED_TRACE(ms);
        KeyDecoder decoder;
        std::deque<Input> keys;
        decoder.feed(E, Millis{0}, keys);
        decoder.feed("a", Millis{ms}, keys);
        EXPECT_EQ(to_keys(keys), expected);
        EXPECT_FALSE(decoder.deadline().has_value());
    }
}

TEST(KeyDecoderTest, AltWithAnIntermediateByteWaitsOnlyAsLongAsEscape) {
    KeyDecoder decoder;
    std::deque<Input> keys;
    decoder.feed(E, Millis{0}, keys);
    decoder.feed("-", Millis{20}, keys);
    // The intermediate byte starts the wait anew: 20 + 40 gives 60, not the 40 that the Escape
    // alone would have had.
    EXPECT_EQ(decoder.deadline(), Millis{20} + KeyDecoder::ESCAPE_WAIT);
    // Arrives exactly at the deadline of 60, so Alt+- is settled first and x is a key of its own.
    decoder.feed("x", Millis{20} + KeyDecoder::ESCAPE_WAIT, keys);
    EXPECT_EQ(to_keys(keys), (Keys{ext(130), "x"}));

    decoder.feed(E + "(", Millis{100}, keys);
    // Here the final byte comes 30 ms after the "(", inside the wait, so ESC ( B is one complete
    // sequence without a key and the list stays as it was.
    decoder.feed("B", Millis{130}, keys);
    EXPECT_EQ(to_keys(keys), (Keys{ext(130), "x"}));
    EXPECT_FALSE(decoder.deadline().has_value());
}

TEST(KeyDecoderTest, SecondEscapeStartsItsOwnWait) {
    KeyDecoder decoder;
    std::deque<Input> keys;
    decoder.feed(E, Millis{0}, keys);
    // A second Escape proves that the first was alone, so the first becomes a key at once, without
    // waiting for its deadline at 40.
    decoder.feed(E, Millis{30}, keys);
    EXPECT_EQ(to_keys(keys), Keys{ch(key::ESCAPE)});
    EXPECT_EQ(decoder.deadline(), Millis{30} + KeyDecoder::ESCAPE_WAIT);
    // This is 65 ms after the first Escape but 35 ms after the second. Counted from the second it
    // is in time, so the bytes make an arrow and not Alt+[ followed by B.
    decoder.feed("[B", Millis{65}, keys);
    EXPECT_EQ(to_keys(keys), (Keys{ch(key::ESCAPE), ext(key::DOWN)}));
}

TEST(KeyDecoderTest, SequenceArrivingTensOfMillisecondsAfterEscapeIsOneKey) {
    KeyDecoder decoder;
    std::deque<Input> keys;
    decoder.feed(E, Millis{0}, keys);
    decoder.feed("[", Millis{30}, keys);
    // Could still be Alt+[ until something follows it.
    EXPECT_EQ(decoder.deadline(), Millis{30} + KeyDecoder::ESCAPE_WAIT);
    decoder.feed("1;", Millis{45}, keys);
    // Begun: only the stall limit applies.
    EXPECT_EQ(decoder.deadline(), Millis{1045});
    // Comes 155 ms after the byte before it, which would end an Escape wait, but parameters have
    // begun and the limit is now a second from the last byte (45 + 1000 = 1045).
    decoder.feed("5", Millis{200}, keys);
    EXPECT_TRUE(keys.empty());
    decoder.feed("A", Millis{230}, keys);
    // The parameters 1;5, collected over two reads, still count with the final A: the key is
    // Ctrl+Up, not plain Up.
    EXPECT_EQ(to_keys(keys), Keys{ext(141)});
    EXPECT_FALSE(decoder.deadline().has_value());
}

// A player's Alt+[ (ESC [) then a key typed later: two keys, never one sequence.
// Sent together, or split within the wait as over a slow link, it stays one.
TEST(KeyDecoderTest, OpenerFollowedByNothingWithinTheWaitIsAnAltKey) {
    struct Timed {
        const char* what;
        std::string opener;
        std::string later;
        Millis gap;
        Keys keys;
    };
    // With a wait of 40 ms, late is 100 ms and split is 35 ms, one on each side of the limit. Both
    // are derived from the wait, so the cases hold if it is tuned.
    const Millis late = KeyDecoder::ESCAPE_WAIT + Millis{60};
    const Millis split = KeyDecoder::ESCAPE_WAIT - Millis{5};
    const std::vector<Timed> cases{
        {"Alt+Shift+O then q is no keypad 1", E + "O", "q", late, {ext(24), "q"}},
        {"Alt+Shift+O then M is no keypad Enter", E + "O", "M", late, {ext(24), "M"}},
        {"Alt+Shift+O then w is no keypad 7", E + "O", "w", late, {ext(24), "w"}},
        {"Alt+[ then d is not lost", E + "[", "d", late, {ext(26), "d"}},
        {"Alt+[ then A is no arrow", E + "[", "A", late, {ext(26), "A"}},
        {"Alt+Shift+P then a key", E + "P", "x", late, {ext(25), "x"}},
        {"Alt+] then a key", E + "]", "x", late, {ext(27), "x"}},
        {"Alt+Shift+X then a key", E + "X", "x", late, {ext(45), "x"}},
        {"Alt+^ then a key", E + "^", "x", late, {"x"}},
        {"Alt+_ then a key", E + "_", "x", late, {"x"}},
        {"Alt+( then B", E + "(", "B", late, {"B"}},
        {"keypad 1 split", E + "O", "q", split, {"1"}},
        {"Up split", E + "[", "A", split, {ext(key::UP)}},
        {"Delete split", E + "[", "3~", split, {ext(key::DELETE_KEY)}},
        {"title report split", E + "]", "0;t\a", split, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyDecoder decoder;
        std::deque<Input> keys;
        decoder.feed(c.opener, Millis{100}, keys);
        // Every opener here, whether for a sequence or a string, has the same deadline of 140. The
        // split cases then read at 135, before it, and the late ones at 200.
        EXPECT_EQ(decoder.deadline(), Millis{100} + KeyDecoder::ESCAPE_WAIT);
        // As a backend does: settle what the wait has decided, then read.
        decoder.expire(Millis{100} + c.gap, keys);
        decoder.feed(c.later, Millis{100} + c.gap, keys);
        if (const auto due = decoder.deadline()) decoder.expire(*due, keys);
        EXPECT_EQ(to_keys(keys), c.keys);
    }
}

TEST(KeyDecoderTest, StalledSequenceIsDroppedAfterASecond) {
    // Each entry goes beyond ESC and its opener, so none can still be an Alt key. The last one
    // stops at an Escape inside a string, which must not come out as an Escape key either.
    const std::vector<std::string> stalled{
        E + "[1;5", E + "O1;", E + "[[", E + "[2", E + "]0;title", E + "P1", E + "]0;" + E,
    };
    for (const auto& bytes : stalled) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        KeyDecoder decoder;
        std::deque<Input> keys;
        // The Escape is sent 20 ms ahead of the rest to show what the limit counts from: 1020 is a
        // second after the last byte, not after the first.
        decoder.feed(bytes.substr(0, 1), Millis{0}, keys);
        decoder.feed(bytes.substr(1), Millis{20}, keys);
        EXPECT_EQ(decoder.deadline(), Millis{1020});
        decoder.expire(Millis{1019}, keys);
        EXPECT_TRUE(keys.empty());
        EXPECT_TRUE(decoder.deadline().has_value());
        // At the limit the sequence vanishes without a key and leaves no deadline, unlike a lone
        // Escape, which becomes one.
        decoder.expire(Millis{1020}, keys);
        EXPECT_TRUE(keys.empty());
        EXPECT_FALSE(decoder.deadline().has_value());
        // What comes next is typed afresh, not the end of the dropped sequence.
        decoder.feed("A", Millis{1500}, keys);
        EXPECT_EQ(to_keys(keys), Keys{"A"});
    }
}

// Decodes `bytes` whole, byte by byte some milliseconds apart and split at every point,
// for a terminal that speaks UTF-8 or not: each way must give `expected`.
void expect_decodes(const std::string& bytes, bool utf8, const Keys& expected) {
    KeyDecoder start;
    // Set on the decoder that the runs below copy, so the choice of encoding holds for each of
    // them.
    start.set_utf8(utf8);
    EXPECT_EQ(decode(bytes, 0, start), expected) << "whole";
    for (const int ms : {1, 30})
        EXPECT_EQ(decode(bytes, ms, start), expected) << "bytes " << ms << " ms apart";
    for (std::size_t at = 1; at < bytes.size(); ++at)
        EXPECT_EQ(decode_split(bytes, at, start), expected) << "split at " << at;
}

// A terminal set to 8-bit controls opens a sequence with one byte (0x9B for ESC [), or in
// UTF-8 with its two-byte form (C2 9B), and ends a string with ST as 0x9C (C2 9C). The
// sequence is then the key its 7-bit form is; in the bodies below '\x9c' stands for ST.
TEST(KeyDecoderTest, EightBitOpenersActAsTheirSevenBitForms) {
    // `seven_bit` follows an ESC and `c1` stands for the pair, so one body serves three spellings
    // of the same sequence.
    struct Opener {
        const char* what;
        char seven_bit;
        char c1;
        std::string body;
        Keys keys;
    };
    const std::vector<Opener> cases{
        {"CSI Up", '[', '\x9b', "A", {ext(key::UP)}},
        {"CSI Delete", '[', '\x9b', "3~", {ext(key::DELETE_KEY)}},
        {"CSI Ctrl+Up", '[', '\x9b', "1;5A", {ext(141)}},
        {"CSI Linux F1", '[', '\x9b', "[A", {ext(key::F1)}},
        {"CSI mouse report", '[', '\x9b', "<0;12;5Mx", {"x"}},
        {"CSI cursor report", '[', '\x9b', "12;40Rx", {"x"}},
        {"SS3 F1", 'O', '\x8f', "P", {ext(key::F1)}},
        {"SS3 keypad Enter", 'O', '\x8f', "M", {ch(key::ENTER)}},
        {"SS3 keypad 1", 'O', '\x8f', "q", {"1"}},
        {"DCS", 'P', '\x90', "1$r0;1m\x9cx", {"x"}},
        {"OSC to BEL", ']', '\x9d', "0;title 42\ax", {"x"}},
        {"OSC to ST", ']', '\x9d', "11;rgb:0000/1f1f/ffff\x9cx", {"x"}},
        {"SOS", 'X', '\x98', "12\x9cx", {"x"}},
        {"PM", '^', '\x9e', "34\x9cx", {"x"}},
        {"APC", '_', '\x9f', "Gi=1;OK\x9cx", {"x"}},
    };
    const auto with_st = [](std::string body, const std::string& st) {
        // The search resumes after the inserted text, because two of the three terminators contain
        // 0x9C themselves and would be found again without end. For "12", 0x9C, "x" and the
        // terminator C2 9C, the match is at 2 and the next search starts at 4.
        for (std::size_t at = body.find('\x9c'); at != std::string::npos;
             at = body.find('\x9c', at + st.size()))
            body.replace(at, 1, st);
        return body;
    };
    for (const Opener& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string seven = E + c.seven_bit + with_st(c.body, E + "\\");
        const std::string eight = c.c1 + with_st(c.body, "\x9c");
        // The inner parentheses make the char join a std::string first. Without them "\xc2" + c.c1
        // would be pointer arithmetic on the literal.
        const std::string utf8 = "\xc2" + (c.c1 + with_st(c.body, "\xc2\x9c"));
        EXPECT_EQ(decode(seven, 0), c.keys) << "7-bit";
        {
            SCOPED_TRACE("8-bit");
            expect_decodes(eight, false, c.keys);
        }
        {
            SCOPED_TRACE("UTF-8");
            expect_decodes(utf8, true, c.keys);
        }
    }
}

// Where 8-bit controls and characters beyond ASCII meet.
TEST(KeyDecoderTest, EightBitControlsBesideCharacters) {
    // The encoding belongs to the row, since it decides what a byte from 0x80 to 0x9F means after
    // others: in UTF-8 the 9B of E2 80 9B only completes a character, while elsewhere it would
    // open a sequence.
    struct Mixed {
        const char* what;
        bool utf8;
        std::string bytes;
        Keys keys;
    };
    // Literals are broken after an escape where a hex digit follows, since "\x9bA" would be read
    // as one escape. In the row with E0 9B, the byte after E0 must lie from A0 to BF, so 9B cannot
    // continue the character; it opens a CSI, and B makes it Down.
    const std::vector<Mixed> cases{
        {"a character of the locale before CSI does not swallow it",
         false,
         "\xc2\x9b"
         "A",
         {ext(key::UP)}},
        {"other C1 controls are no keys", false, "\x85\x84x", {"x"}},
        {"a C1 control cuts a string short",
         false,
         "\x9d"
         "0;t\x9b"
         "A",
         {ext(key::UP)}},
        {"Escape then CSI",
         false,
         E + "\x9b"
             "A",
         {ch(key::ESCAPE), ext(key::UP)}},
        {"U+201B is a character, its last byte no CSI",
         true,
         "\xe2\x80\x9b"
         "A",
         {"A"}},
        {"in UTF-8 a C1 byte alone opens its sequence",
         true,
         "\x9b"
         "A"
         "\x9b"
         "1;5D",
         {ext(key::UP), ext(115)}},
        {"in UTF-8 a C1 byte inside a character is part of it",
         true,
         "\xc3\x89"
         "A",
         {ch(0x90), "A"}},
        {"a character the code page lacks ends in 0x90, and is no DCS", true, "\xc3\x90x", {"x"}},
        {"a C1 byte that cannot continue its character opens its sequence",
         true,
         "\xe0\x9b"
         "B",
         {ext(key::DOWN)}},
        {"a lone ST ends a UTF-8 string",
         true,
         E + "]0;caf\xc3\xa9\x9c"
             "x",
         {"x"}},
        {"a string's character ending in 0x9C is no ST",
         true,
         E + "]0;\xc5\x9c\x07"
             "x",
         {"x"}},
        {"quotes in a title are no ST", true, E + "]0;\xe2\x80\x9cq\xe2\x80\x9d\ax", {"x"}},
        {"other C1 controls in UTF-8 are no keys", true, "\xc2\x85x", {"x"}},
        {"Escape then CSI in UTF-8",
         true,
         E + "\xc2\x9b"
             "A",
         {ch(key::ESCAPE), ext(key::UP)}},
    };
    for (const Mixed& c : cases) {
        SCOPED_TRACE(c.what);
        expect_decodes(c.bytes, c.utf8, c.keys);
    }
}

TEST(KeyDecoderTest, MouseReportsAndPasteLeaveOnlyWhatWasTyped) {
    // Coordinates that look like digits and letters, sent slowly: none may leak.
    const std::string stream = "a" + E + "[<35;51;9M" + E + "[<0;51;9m" + "b" + E + "[32;65;49M" +
                               "d" + E + "[200~" + "42 ok" + E + "[201~" + "e";
    // Reports and paste marks add nothing, but the pasted text itself counts as typed, so "42 ok"
    // gives five keys, the space among them.
    const Keys expected{"a", "b", "d", "4", "2", " ", "o", "k", "e"};
    EXPECT_EQ(decode(stream, 0), expected);
    EXPECT_EQ(decode(stream, 7), expected);
}

// Row comes before column here, while both report forms send the column first: ESC [ < 0 ; 12 ; 5
// M is click(LEFT, 5, 12).
std::string click(MouseButton button, int row, int col) { return click_word({button, row, col}); }
std::string release(MouseButton button, int row, int col) {
    return click_word({button, row, col, false});
}

// The older report: ESC [ M and three bytes, each its value plus 32.
std::string x10(int button, int col, int row) {
    // x10(0, 12, 5) ends in the bytes 32, 44 and 37, which are a space, a comma and a percent
    // sign: printable characters that would read as keys if the report were not recognised.
    return E + "[M" + static_cast<char>(button + 32) + static_cast<char>(col + 32) +
           static_cast<char>(row + 32);
}

// With clicks on and the terminal's top row showing row 1 of the screen.
const std::vector<Case>& mouse_cases() {
    using enum MouseButton;
    // The 28 in the modifier row is 4 + 8 + 16 for Shift, Alt and Ctrl over button 0, so it is
    // still a left press. In the older form, 3 says only that buttons were released; the decoder
    // has to remember which were down, so those rows press first and two held buttons give two
    // releases. Column 81, row 26 and column 0 fall outside the screen and give no click.
    static const std::vector<Case> CASES{
        {"SGR left press", E + "[<0;12;5Mx", {click(LEFT, 5, 12), "x"}},
        {"SGR middle and right presses",
         E + "[<1;1;1M" + E + "[<2;80;25M",
         {click(MIDDLE, 1, 1), click(RIGHT, 25, 80)}},
        {"SGR press with Shift, Alt and Ctrl", E + "[<28;3;4M", {click(LEFT, 4, 3)}},
        {"SGR release", E + "[<0;12;5mx", {release(LEFT, 5, 12), "x"}},
        {"SGR press and release",
         E + "[<2;12;5M" + E + "[<2;12;5m",
         {click(RIGHT, 5, 12), release(RIGHT, 5, 12)}},
        {"SGR drag", E + "[<32;12;5M" + E + "[<34;13;5Mx", {"x"}},
        {"SGR wheel", E + "[<64;12;5M" + E + "[<65;12;5Mx", {"x"}},
        {"SGR extra buttons", E + "[<128;12;5M" + E + "[<129;12;5Mx", {"x"}},
        {"SGR off the screen", E + "[<0;81;5M" + E + "[<0;5;26M" + E + "[<0;0;5Mx", {"x"}},
        {"SGR with a field missing", E + "[<0;12M" + E + "[<;12;5M" + E + "[<0;12;5;1Mx", {"x"}},
        {"SGR huge numbers", E + "[<0;99999999;5Mx", {"x"}},
        {"older form press", x10(0, 12, 5) + "x", {click(LEFT, 5, 12), "x"}},
        {"older form right press and release",
         x10(2, 7, 3) + x10(3, 7, 3),
         {click(RIGHT, 3, 7), release(RIGHT, 3, 7)}},
        {"older form release of two buttons",
         x10(0, 7, 3) + x10(1, 7, 3) + x10(3, 8, 3),
         {click(LEFT, 3, 7), click(MIDDLE, 3, 7), release(LEFT, 3, 8), release(MIDDLE, 3, 8)}},
        // Column 87 and row 17 are the bytes "w" and "1".
        {"older form bytes never read as keys", x10(0, 87, 17) + x10(32, 65, 19) + "x", {"x"}},
        {"st Ctrl+Delete with nothing after it", E + "[M", {ext(147)}},
        {"urxvt report", E + "[32;12;5Mx", {"x"}},
        {"keys between reports", "w" + E + "[<2;6;1M" + "d", {"w", click(RIGHT, 1, 6), "d"}},
    };
    return CASES;
}

TEST(KeyDecoderMouse, ReportsAreClicksInOnePieceByteByByteAndSplitAnywhere) {
    // Prepared once and passed as the start of each run; the runs copy it, so a button held at the
    // end of one row does not carry over to the next.
    KeyDecoder on;
    on.set_mouse(true);
    for (const auto& c : mouse_cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode(c.bytes, 0, on), c.keys);
        for (const int ms : {1, 10, 30}) {
            SCOPED_TRACE("ms apart: " + std::to_string(ms));
            EXPECT_EQ(decode(c.bytes, ms, on), c.keys);
        }
        for (std::size_t at = 1; at < c.bytes.size(); ++at) {
            SCOPED_TRACE("split at " + std::to_string(at));
            EXPECT_EQ(decode_split(c.bytes, at, on), c.keys);
        }
    }
}

TEST(KeyDecoderMouse, RowsCountFromTheScreenRowAtTheTerminalsTop) {
    KeyDecoder shifted;
    shifted.set_mouse(true, 3);
    // With the terminal's top at screen row 3, row 1 becomes 3 and row 23 becomes 25, the last
    // row. Row 24 would be 26 and is dropped, and the older report's row 2 becomes 4.
    const std::string bytes = E + "[<0;6;1M" + E + "[<0;6;23M" + E + "[<0;6;24M" + x10(2, 9, 2);
    EXPECT_EQ(decode(bytes, 0, shifted),
              (Keys{click(MouseButton::LEFT, 3, 6), click(MouseButton::LEFT, 25, 6),
                    click(MouseButton::RIGHT, 4, 9)}));
}

TEST(KeyDecoderMouse, ButtonsAreHeldFromTheirPressToTheirRelease) {
    KeyDecoder decoder;
    decoder.set_mouse(true);
    std::deque<Input> inputs;
    const unsigned left = KeyDecoder::button_bit(MouseButton::LEFT);
    const unsigned right = KeyDecoder::button_bit(MouseButton::RIGHT);
    decoder.feed(E + "[<0;3;3M" + E + "[<2;3;3M", Millis{5}, inputs);
    // A bit for each button, so two held at once are both seen; the order of the presses is not
    // kept.
    EXPECT_EQ(decoder.held_buttons(), left | right);
    // Held off the screen, too: only the report of a press on a cell is a click.
    decoder.feed(E + "[<0;3;3m" + E + "[<1;90;3M", Millis{6}, inputs);
    EXPECT_EQ(decoder.held_buttons(), right | KeyDecoder::button_bit(MouseButton::MIDDLE));
    // The older release names no button, so it clears the right and the middle one together,
    // though both were pressed in the SGR form.
    decoder.feed(x10(3, 4, 4), Millis{7}, inputs);
    EXPECT_EQ(decoder.held_buttons(), 0U);
    decoder.feed(E + "[<0;3;3M", Millis{8}, inputs);
    // Turned off while the left button is down: the held bits are forgotten at once, without
    // waiting for a release report that would no longer count.
    decoder.set_mouse(false);
    EXPECT_EQ(decoder.held_buttons(), 0U);
    // Stops the test here if nothing was decoded, because front() and back() on an empty deque are
    // undefined.
    ASSERT_FALSE(inputs.empty());
    EXPECT_EQ(inputs.front().at, Millis{5});
    EXPECT_EQ(inputs.back().at, Millis{8});
}

TEST(KeyDecoderMouse, CtrlDeleteTypedAloneStillActsAfterTheEscapeWait) {
    KeyDecoder decoder;
    decoder.set_mouse(true);
    std::deque<Input> keys;
    decoder.feed(E + "[M", Millis{0}, keys);
    // While clicks count, ESC [ M is either st's Ctrl+Delete or the start of an older report, so
    // it has to wait 40 ms for a next byte before it can be a key.
    EXPECT_EQ(decoder.deadline(), KeyDecoder::ESCAPE_WAIT);
    decoder.feed("1", Millis{60}, keys);
    EXPECT_EQ(to_keys(keys), (Keys{ext(147), "1"}));
    // A report that stalls after its first byte is dropped, never read as keys.
    keys.clear();
    decoder.feed(E + "[M ", Millis{100}, keys);
    // The space before was the report's button byte, 32 for button 0. These two come 800 ms later,
    // within the one-second limit, and each "!" is 33, so they give column 1 and row 1.
    decoder.feed("!!", Millis{900}, keys);
    EXPECT_EQ(to_keys(keys), Keys{click(MouseButton::LEFT, 1, 1)});
    decoder.feed(E + "[M ", Millis{1000}, keys);
    // A second after the report's last byte, at 1000, it is given up. The same two bytes then
    // arrive with nothing under way and are plain keys.
    decoder.expire(Millis{2000}, keys);
    decoder.feed("!!", Millis{2001}, keys);
    EXPECT_EQ(to_keys(keys), (Keys{click(MouseButton::LEFT, 1, 1), "!", "!"}));
}

TEST(KeyDecoderMouse, TurnedOffReportsAreSwallowedAgain) {
    KeyDecoder decoder;
    decoder.set_mouse(true);
    decoder.set_mouse(false);
    // With clicks off again, ESC [ M is Ctrl+Delete and no longer the head of a report, and the
    // SGR report before it leaves no click.
    EXPECT_EQ(decode(E + "[<0;12;5Mx" + E + "[M", 0, decoder), (Keys{"x", ext(147)}));
}

TEST(KeyDecoderTest, FloodsAreSwallowedToTheirEnd) {
    // The digits run far past the cap on stored parameters, yet the sequence must be followed to
    // its "~". Giving up at the cap would let the remaining digits out as keys.
    const std::string long_csi = E + "[" + std::string(100000, '9') + "~x";
    // A string has no length at which it ends by itself: only the BEL closes it, and y is the
    // first byte to count as typed.
    const std::string long_osc = E + "]" + std::string(100000, 'z') + "\ay";
    const std::string long_dcs = E + "P" + std::string(100000, '1') + E + "\\z";
    EXPECT_EQ(decode(long_csi, 0), Keys{"x"});
    EXPECT_EQ(decode(long_osc, 0), Keys{"y"});
    EXPECT_EQ(decode(long_dcs, 0), Keys{"z"});
}

}  // namespace
}  // namespace qolt
