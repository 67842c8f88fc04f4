// The message area and the one-line editor: every editing key in both modes,
// the refusals with their beep, the capacity, the mode kept between edits, the
// shown part of a long line with its cursor mark, and the wait of PressReturn
// for a key or a mouse button.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/text.h"
#include "gui_fixture.h"
#include "machine/bgi/graphics.h"
#include "machine/console/console.h"
#include "machine/dos/dos.h"
#include "mouse/mouse.h"

namespace {

// Drives LineEdit and PressReturn with scripted keys and mouse events and checks the text, the
// beeps, the picture and the state they leave. A scenario body opens the graphics, runs the call
// under test and prints its findings to stderr, which the test reads back from the Outcome as err.
// Status 0 means the body ran to its end; HeadlessScriptExhausted means the call was still waiting
// when the script ran out, and the tests of what is on show rely on that to look at the screen in
// mid-wait. The insert mode lives in the global InsertMode, so the order of edits within one
// scenario matters.
constexpr double EditX = 1.25, EditY = -0.9;

// Scenario bodies call this before anything else, so that drawing starts from an open screen with
// both windows cleared.
void OpenLikeTheProgram() {
  GraphicsInit();
  ClearMenuWindow();
  ClearGraphWindow();
}

// The pixels of the picture that differ from `before`.
int ChangedPixels(const std::vector<std::uint8_t>& before) {
  const HostScreen now = BgiScreen();
  int changed = 0;
  // The loop runs over the size of the old picture, so both pictures must come from the same
  // screen size.
  for (std::size_t i = 0; i < before.size(); ++i) changed += now.pixels[i] != before[i] ? 1 : 0;
  return changed;
}

std::vector<std::uint8_t> Picture() {
  const HostScreen s = BgiScreen();
  // The pixels are copied, one byte each, so that the result keeps the old picture while later
  // drawing goes on.
  return std::vector<std::uint8_t>(s.pixels, s.pixels + s.width * s.height);
}

// Counts the tones and also checks that each is the editor's beep, 1000 Hz for 100 ms. A wrong
// tone fails the test but is still counted.
int Beeps(const Outcome& o) {
  int n = 0;
  for (const HeadlessTone& t : o.tones) {
    EXPECT_EQ(t.hz, 1000);
    EXPECT_EQ(t.durationMs, 100u);
    n += 1;
  }
  return n;
}

// One row of the tables below. The insert flag is the mode before the edit; the beeps are the
// number of refused keys.
struct EditCase {
  const char* name;
  const char* initial;
  bool insert;
  const char* keys;  // Return is added
  const char* result;
  int beeps;
  // Counts the closing zero byte, so 4 leaves room for three characters. It must stay within the
  // 128 bytes of the buffer in RunEdit.
  std::size_t capacity = 80;
};

// One edit of `initial`; reports the text and the mode afterwards.
Outcome RunEdit(const EditCase& c) {
  const std::string initial = c.initial;
  const bool insert = c.insert;
  const std::size_t capacity = c.capacity;
  // The Return added here ends the edit, so a row must not bring its own. A row whose keys end the
  // edit earlier leaves this Return unread.
  return RunScenario(GuiScenario(9, false, std::string(c.keys) + " ret", [initial, insert, capacity] {
    OpenLikeTheProgram();
    // Set for each run, so that a row does not depend on the mode the program starts with.
    InsertMode = insert;
    char text[128] = {};
    // Bounded by the array and not by the capacity, so a row can hand the editor a text longer
    // than it may keep, such as "abcdef" with a capacity of 4.
    std::snprintf(text, sizeof text, "%s", initial.c_str());
    LineEdit(EditX, EditY, text, capacity, 2);
    std::fprintf(stderr, "[%s] %s", text, InsertMode ? "insert" : "overwrite");
    return 0;
  }));
}

TEST(TextEdit, EveryKeyInBothModes) {
  // The cursor starts at the first character, which is why "right right right" on "ab" beeps once:
  // two moves reach the end and the third is refused. In "backspace in the middle" two moves and a
  // backspace turn "abc" into "ac" with the cursor on the c, which 'x' then replaces, giving "ax".
  const EditCase cases[] = {
      {"type at the start", "abc", true, "'x'", "xabc", 0},
      {"type over at the start", "abc", false, "'x'", "xbc", 0},
      {"type in the middle", "ac", true, "right 'b'", "abc", 0},
      {"type over in the middle", "axc", false, "right 'b'", "abc", 0},
      {"type over at the end extends", "ab", false, "end 'cd'", "abcd", 0},
      {"type at the end", "ab", true, "end 'cd'", "abcd", 0},
      {"type into an empty line", "", true, "'a' sp 'b'", "a b", 0},
      {"left then type", "abc", true, "end left 'x'", "abxc", 0},
      {"left at the start beeps", "ab", true, "left 'x'", "xab", 1},
      {"right at the end beeps", "ab", false, "end right 'x'", "abx", 1},
      {"right from the start", "ab", false, "right right right", "ab", 1},
      {"delete at the cursor", "abc", true, "right del", "ac", 0},
      {"delete the last", "abc", false, "end left del", "ab", 0},
      {"delete at the end beeps", "abc", true, "end del", "abc", 1},
      {"delete in an empty line beeps", "", true, "del", "", 1},
      {"backspace before the cursor", "abc", true, "end bs 'x'", "abx", 0},
      {"backspace in the middle", "abc", false, "right right bs 'x'", "ax", 0},
      {"backspace at the start beeps", "abc", true, "bs", "abc", 1},
      {"home", "abc", true, "end home 'x'", "xabc", 0},
      {"end", "abc", true, "end 'x'", "abcx", 0},
      {"escape empties and keeps editing", "abc", true, "right right esc 'z'", "z", 0},
      {"escape then left beeps", "abc", true, "end esc left", "", 1},
      {"line feed ends the edit", "abc", true, "key:10 'x'", "abc", 0},
      {"keys without a meaning do nothing", "abc", true,
       "up down pgup pgdn tab f1 f10 key:1 key:127 key:200 ext:59 alt:q 'x'", "xabc", 0},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = RunEdit(c);
    ASSERT_EQ(o.status, 0) << o.err;
    // No row presses Ins, so the mode printed at the end must be the one the row started with.
    EXPECT_EQ(o.err, std::string("[") + c.result + "] " + (c.insert ? "insert" : "overwrite"));
    EXPECT_EQ(Beeps(o), c.beeps);
  }
}

TEST(TextEdit, InsertKeyTogglesTheModeForTheRestOfTheEdit) {
  // The edit's own flag gives only the starting mode, so the mode expected afterwards stands
  // beside it. In "between two keys" the x is inserted before the a, then Ins makes the y replace
  // that a: "xybc".
  const struct {
    EditCase edit;
    const char* modeAfter;
  } cases[] = {
      {{"to overwrite", "abc", true, "ins 'x'", "xbc", 0}, "overwrite"},
      {{"to insert", "abc", false, "ins 'x'", "xabc", 0}, "insert"},
      {{"twice", "abc", true, "ins ins 'x'", "xabc", 0}, "insert"},
      {{"between two keys", "abc", true, "'x' ins 'y'", "xybc", 0}, "overwrite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit.name);
    const Outcome o = RunEdit(c.edit);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, std::string("[") + c.edit.result + "] " + c.modeAfter);
  }
}

// A buffer of 4 bytes holds three characters: a key that would make a fourth
// beeps and changes nothing, while typing over the text still works.
TEST(TextEdit, FullBufferRefusesKeysThatWouldLengthenTheText) {
  // Moving right is not refused in a full buffer, so the first row beeps twice, once for x and
  // once for y. Cutting down a text that is too long is silent.
  const EditCase cases[] = {
      {"insert into a full buffer", "abc", true, "'x' right 'y'", "abc", 2, 4},
      {"overwrite inside a full buffer", "abc", false, "'xyz'", "xyz", 0, 4},
      {"overwrite past its end", "abc", false, "end 'x'", "abc", 1, 4},
      {"fill up to the limit", "", true, "'abcd'", "abc", 1, 4},
      {"room again after a delete", "abc", true, "del 'x'", "xbc", 0, 4},
      {"a one-byte buffer holds nothing", "", true, "'a'", "", 1, 1},
      {"too long a text is cut to the buffer", "abcdef", true, "end", "abc", 0, 4},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = RunEdit(c);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, std::string("[") + c.result + "] " + (c.insert ? "insert" : "overwrite"));
    EXPECT_EQ(Beeps(o), c.beeps);
  }
}

TEST(TextEdit, ModeChosenInOneEditHoldsInTheNext) {
  // RunEdit would set the mode again, so the edits share one scenario here. The body never sets
  // InsertMode: the first Ins must give 0, so the test also relies on the program starting in
  // insert mode.
  const Outcome o = RunScenario(GuiScenario(9, false, "ins ret 'x' ret ins ret 'y' ret", [] {
    OpenLikeTheProgram();
    char text[16] = "abc";
    for (int i = 0; i < 4; ++i) {
      // The same buffer goes through all four edits, so changes add up: x replaces the a, and
      // after the second Ins the y is inserted before it, giving "yxbc".
      LineEdit(EditX, EditY, text, sizeof text, 2);
      std::fprintf(stderr, "%s %d\n", text, InsertMode ? 1 : 0);
    }
    return 0;
  }));
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "abc 0\nxbc 0\nxbc 1\nyxbc 1\n");
}

// Without any more keys (input has ended) the edit ends instead of waiting for
// ever on the 0 that the console gives.
TEST(TextEdit, EndsWhenNoKeyCanComeAnyMore) {
  const Outcome o = RunScenario(GuiScenario(9, false, "wait:1", [] {
    OpenLikeTheProgram();
    char text[16] = "xyz";
    // Must come before the edit, as the script holds no key that could end it. Status 0 below then
    // shows that LineEdit returned by itself.
    ConSetInputEnded(true);
    LineEdit(EditX, EditY, text, sizeof text, 2);
    std::fprintf(stderr, "%s", text);
    return 0;
  }));
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "xyz");
}

// The edit leaves the picture as it found it, and the caller's window and text
// style.
TEST(TextEdit, LeavesScreenWindowAndTextStyleAsItFoundThem) {
  const Outcome o = RunScenario(GuiScenario(9, false, "'hello' left bs ins 'x' esc 'y' ret", [] {
    OpenLikeTheProgram();
    SelectGraphWindow();
    // Direction, size and justification are given values of their own here, and they must read
    // back below as 1, 2, 1 and 2.
    settextstyle(DEFAULT_FONT, VERT_DIR, 2);
    settextjustify(CENTER_TEXT, TOP_TEXT);
    // Taken after the window is chosen and just before the edit, so any difference counted later
    // comes from the edit.
    const std::vector<std::uint8_t> before = Picture();
    char text[32] = "some text";
    LineEdit(EditX, EditY, text, sizeof text, 2);
    viewporttype v{};
    getviewsettings(&v);
    textsettingstype t{};
    gettextsettings(&t);
    // The window's corner is reported twice, from the graphics library and from ViewLeft and
    // ViewTop, because the two must still agree after the edit.
    std::fprintf(stderr, "%s|changed %d|window %d %d %d %d|text %d %d %d %d %d", text, ChangedPixels(before), v.left,
                 v.top, ViewLeft, ViewTop, t.font, t.direction, t.charsize, t.horiz, t.vert);
    return 0;
  }));
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "y|changed 0|window 6 5 6 5|text 0 1 2 1 2");
}

// Where the edited line and its mark stand while the editor waits for a key.
struct EditView {
  // The pixel where the line starts and the width of one character; the mark under character n is
  // expected at column + n * cw.
  int column = 0, row = 0, cw = 0;
  Screen screen;
};

// The keys must not end the edit: the script has to run out inside LineEdit so that the outcome's
// screen shows the line being edited.
EditView ViewWhileEditing(const std::string& text, bool insert, const std::string& keys) {
  const Outcome o = RunScenario(GuiScenario(9, false, keys, [text, insert] {
    OpenLikeTheProgram();
    InsertMode = insert;
    int column = 0, row = 0;
    WorldToPixel(EditX, EditY, &column, &row);
    // The style must be set before textwidth, or cw would be measured in some other character
    // size.
    settextstyle(DEFAULT_FONT, HORIZ_DIR, TextCharSize);
    // Printed before the edit, since nothing after LineEdit is reached in these scenarios.
    std::fprintf(stderr, "%d %d %d\n", column, row, textwidth("1"));
    char buffer[64] = {};
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    LineEdit(EditX, EditY, buffer, sizeof buffer, 2);
    return 0;
  }));
  EXPECT_EQ(o.status, HeadlessScriptExhausted) << o.err;
  EditView v;
  EXPECT_EQ(std::sscanf(o.err.c_str(), "%d %d %d", &v.column, &v.row, &v.cw), 3) << o.err;
  v.screen = o.screen;
  return v;
}

// The hits of text in the cell row at y (a line elsewhere may look like "_").
std::vector<TextHit> HitsInRow(const Screen& s, const std::string& text, int y) {
  std::vector<TextHit> row;
  for (const TextHit& h : FindText(s, text))
    if (h.y == y) row.push_back(h);
  return row;
}

void ExpectOneHit(const Screen& s, const std::string& text, int x, int y, int color) {
  SCOPED_TRACE(text);
  const std::vector<TextHit> hits = HitsInRow(s, text, y);
  // Exactly one hit is needed before hits[0] may be read. A failure here leaves only this helper,
  // and the calling test goes on.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].x, x);
  EXPECT_EQ(hits[0].color, color);
}

TEST(TextEdit, LongLineScrollsOnlyWhenTheCursorPassesFifteen) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Up to 15 the line stays put and the mark moves. At 16 the shown part starts at G, letter 6
  // counted from 0, which puts the mark at 16 - 6 = 10; at 26, past the Z, it starts at Q, letter
  // 16, and the mark is again at 10.
  const struct {
    int cursor;
    const char* shown;  // the start of what is shown
    int markAt;         // the mark's place among the shown characters
  } cases[] = {
      {0, "ABCDEFGHIJKLMNOP", 0},
      {15, "ABCDEFGHIJKLMNOP", 15},
      {16, "GHIJKLMNOPQRSTUV", 10},
      {26, "QRSTUVWXYZ", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cursor);
    std::string keys;
    for (int i = 0; i < c.cursor; ++i) keys += "right ";
    const EditView v = ViewWhileEditing(alphabet, true, keys);
    ExpectOneHit(v.screen, c.shown, v.column, v.row, 2);
    ExpectOneHit(v.screen, "_", v.column + c.markAt * v.cw, v.row, 15);
    // Once the line has scrolled, its first letters must be gone from the whole screen, not just
    // moved.
    if (c.cursor > 15) {
      EXPECT_TRUE(FindText(v.screen, "ABCDEF").empty());
    }
  }
}

TEST(TextEdit, MarkShowsTheMode) {
  const EditView insert = ViewWhileEditing("abc", true, "right");
  ExpectOneHit(insert.screen, "_", insert.column + insert.cw, insert.row, 15);
  EXPECT_TRUE(HitsInRow(insert.screen, "-", insert.row).empty());
  // The cursor stands after the third character, so the mark is expected three widths from the
  // start, clear of the text.
  const EditView overwrite = ViewWhileEditing("abc", false, "end");
  ExpectOneHit(overwrite.screen, "-", overwrite.column + 3 * overwrite.cw, overwrite.row, 15);
  EXPECT_TRUE(HitsInRow(overwrite.screen, "_", overwrite.row).empty());
  ExpectOneHit(overwrite.screen, "abc", overwrite.column, overwrite.row, 2);
}

// ---- PressReturn

struct MessageRows {
  int column = 0, messageRow = 0, promptRow = 0;
};

// Runs PressReturn(message) with the mouse on or off; reports where the texts
// go, then whether a key was left over and how much of the picture changed.
Outcome RunPressReturn(const std::string& message, bool mouse, const std::string& script, bool queueFirst = false) {
  return RunScenario(GuiScenario(9, mouse, script, [message, mouse, queueFirst] {
    OpenLikeTheProgram();
    // Its own status, so that a mouse that fails to start is not taken for an answered prompt.
    if (mouse && MouseInit() != nullptr) return 3;
    int column = 0, row1 = 0, row2 = 0;
    WorldToPixel(1.25, -0.8, &column, &row1);
    WorldToPixel(1.25, -0.9, &column, &row2);
    // This line goes out before PressReturn, so Rows can read the places even when the wait never
    // ends.
    std::fprintf(stderr, "%d %d %d\n", column, row1, row2);
    // Events that came before the message is shown must not answer it.
    if (queueFirst)
      while (MouseEventPending() == 0) DosIdle();
    SelectMenuWindow();
    // Taken before the message is drawn, so "changed 0" means that the message and the prompt were
    // removed again.
    const std::vector<std::uint8_t> before = Picture();
    PressReturn(message.c_str());
    // A function key reaches the program as 0 and a scan code; a pending key here would mean that
    // only the first half was read.
    std::fprintf(stderr, "left over %d, changed %d\n", ConKeyPending() ? 1 : 0, ChangedPixels(before));
    return 0;
  }));
}

MessageRows Rows(const Outcome& o) {
  MessageRows r;
  EXPECT_EQ(std::sscanf(o.err.c_str(), "%d %d %d", &r.column, &r.messageRow, &r.promptRow), 3) << o.err;
  return r;
}

// What follows the first line, which holds the places. It is empty if there is no line end.
std::string Report(const Outcome& o) {
  const std::size_t line = o.err.find('\n');
  return line == std::string::npos ? "" : o.err.substr(line + 1);
}

TEST(TextMessage, ShowsMessageAndPromptInRedWhileWaiting) {
  // With an empty script nothing can answer, so the outcome holds the screen with the message
  // still up.
  const Outcome o = RunPressReturn("Invalid Parameters", false, "");
  ASSERT_EQ(o.status, HeadlessScriptExhausted) << o.err;
  const MessageRows r = Rows(o);
  ExpectOneHit(o.screen, "Invalid Parameters", r.column, r.messageRow, 4);
  ExpectOneHit(o.screen, "Press Return:", r.column, r.promptRow, 4);
}

TEST(TextMessage, EmptyMessageShowsOnlyThePrompt) {
  const Outcome o = RunPressReturn("", false, "");
  ASSERT_EQ(o.status, HeadlessScriptExhausted) << o.err;
  const MessageRows r = Rows(o);
  ExpectOneHit(o.screen, "Press Return:", r.column, r.promptRow, 4);
  // The message row holds nothing.
  for (int x = r.column; x < r.column + 150; ++x)
    for (int y = r.messageRow; y < r.messageRow + 8; ++y) EXPECT_EQ(o.screen.At(x, y), 0) << x << "," << y;
}

TEST(TextMessage, AnyKeyEndsTheWaitAndIsTakenWhole) {
  // Both kinds of key are listed: those that give one character and, with f1, up and alt:q, those
  // that give two codes.
  for (const char* key : {"ret", "'x'", "esc", "sp", "f1", "up", "alt:q"}) {
    SCOPED_TRACE(key);
    const Outcome o = RunPressReturn("Done", false, key);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Report(o), "left over 0, changed 0\n");
  }
}

TEST(TextMessage, MouseButtonEndsTheWaitButAMoveDoesNot) {
  // The third number is the button state; without it the event is a plain move. The last row
  // checks that the keyboard still answers while the mouse is on.
  const struct {
    const char* script;
    bool ends;
  } cases[] = {
      {"mouse:100,100,1", true},
      {"mouse:100,100 mouse:120,110,2", true},
      {"mouse:100,100 mouse:150,60", false},
      {"mouse:100,100 'k'", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome o = RunPressReturn("Click", true, c.script);
    if (c.ends) {
      ASSERT_EQ(o.status, 0) << o.err;
      EXPECT_EQ(Report(o), "left over 0, changed 0\n");
    } else {
      EXPECT_EQ(o.status, HeadlessScriptExhausted) << o.err;
      EXPECT_EQ(FindText(o.screen, "Press Return:").size(), 1u);
    }
  }
}

TEST(TextMessage, ClickBeforeTheMessageIsFlushed) {
  // The wait item gives the prompt a turn to look at the queue.
  const Outcome o = RunPressReturn("Click", true, "mouse:100,100,1 wait:10", true);
  EXPECT_EQ(o.status, HeadlessScriptExhausted) << o.err;
  EXPECT_EQ(FindText(o.screen, "Click").size(), 1u);
  // The first press is again queued before the message and does not count. The button then comes
  // up and goes down once more, and this new press must end the wait.
  const Outcome answered = RunPressReturn("Click", true, "mouse:100,100,1 mouse:100,100,0 mouse:100,100,1", true);
  EXPECT_EQ(answered.status, 0) << answered.err;
}

}  // namespace
