/*
 * Asks the user for one line of text in a modal Win32 dialog whose template is written into memory
 * at run time. run_text_input_dialog measures the label, lays four controls out around it and
 * blocks until dialog_proc ends the dialog. The procedure reaches the caller's Dialog_state
 * through a pointer passed as the creation parameter and kept in DWLP_USER; on OK the answer
 * travels back in the same struct. Dialog_ending lets another thread cancel, by pairing two
 * atomics. Colours are looked up again at each paint, so a theme change needs only a repaint.
 */
#include "platform/win/text_input_dialog.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/win/text_conversion.h"
#include "platform/win/theme_watcher.h"
#include "platform/win/view_window_finder.h"

#include <dwmapi.h>

namespace moxa {

namespace {

constexpr const wchar_t* font_face = L"Segoe UI";
constexpr WORD font_points = 9;
// DS_SETFONT makes the system expect a point size and a face name after the title, so the flag and
// the last two writes of Template_writer::header belong together.
constexpr DWORD dialog_style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD dialog_ex_style = WS_EX_NOPARENTNOTIFY;
constexpr DWORD button_style = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
constexpr DWORD edit_style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD label_style = WS_CHILD | WS_VISIBLE | SS_CENTER;
constexpr WORD button_class = 0x0080;
constexpr WORD edit_class = 0x0081;
constexpr WORD static_class = 0x0082;
constexpr std::size_t min_template_bytes = 1024;
constexpr DWORD dark_mode_attribute = 20; // DWMWA_USE_IMMERSIVE_DARK_MODE

struct Colours {
    COLORREF pressed, unpressed, button_text;
};
constexpr Colours dark_buttons{RGB(150, 150, 175), RGB(80, 80, 93), RGB(230, 230, 230)};
constexpr Colours light_buttons{RGB(120, 120, 140), RGB(180, 180, 210), RGB(0, 0, 0)};
constexpr COLORREF dark_text = RGB(230, 230, 230);
constexpr COLORREF dark_edit_background = RGB(48, 48, 56);
constexpr COLORREF dark_dialog_background = RGB(36, 36, 42);

struct Dark_brushes {
    HBRUSH edit = CreateSolidBrush(dark_edit_background);
    HBRUSH dialog = CreateSolidBrush(dark_dialog_background);
};

// Made once per process on first use and kept.
const Dark_brushes& dark_brushes() {
    static const Dark_brushes brushes;
    return brushes;
}

/// Builds a DLGTEMPLATE and its items in memory.
class Template_writer {
public:
    // The fields follow DLGTEMPLATE, so their order and widths are fixed. items must equal the
    // number of item() calls that follow.
    void header(DWORD style, DWORD ex_style, WORD items, short cx, short cy, const std::wstring& title) {
        put(style);
        put(ex_style);
        put(items);
        put(short(0));
        put(short(0));
        put(cx);
        put(cy);
        put(WORD(0)); // no menu
        put(WORD(0)); // the standard dialog class
        text(title);
        put(font_points);
        text(font_face);
    }
    void item(WORD atom, WORD id, short x, short y, short cx, short cy, DWORD style,
              const std::wstring& label) {
        // Each item must start on a 4-byte boundary, counted from the start of the template. A
        // three-letter title makes the header 50 bytes long, so two zero bytes bring the first
        // item to 52.
        while (_bytes.size() % 4 != 0)
            _bytes.push_back(0);
        put(style);
        put(DWORD(0));
        put(x);
        put(y);
        put(cx);
        put(cy);
        put(id);
        put(WORD(0xFFFF));
        put(atom);
        text(label);
        put(WORD(0)); // no creation data
    }
    const std::vector<unsigned char>& bytes() const { return _bytes; }

private:
    // The type of the argument sets the width of the field, which is why callers cast: a plain 0
    // would write four bytes where WORD(0) writes two, and shift everything after it.
    template <class T>
    void put(T value) {
        const auto* p = reinterpret_cast<const unsigned char*>(&value);
        _bytes.insert(_bytes.end(), p, p + sizeof(T));
    }
    void text(std::wstring_view s) {
        for (wchar_t c : s)
            put(WORD(c));
        put(WORD(0));
    }
    std::vector<unsigned char> _bytes;
};

/// A zero-filled movable block freed when this goes.
class Global_block {
public:
    explicit Global_block(std::size_t size) : _handle(GlobalAlloc(GHND, size)) {}
    ~Global_block() {
        if (_handle)
            GlobalFree(_handle);
    }
    Global_block(const Global_block&) = delete;
    Global_block& operator=(const Global_block&) = delete;
    HGLOBAL get() const { return _handle; }

private:
    HGLOBAL _handle;
};

bool is_dark() {
    return is_dark_mode();
}

void apply_title_bar(HWND dialog) {
    const BOOL dark = is_dark() ? TRUE : FALSE;
    DwmSetWindowAttribute(dialog, dark_mode_attribute, &dark, sizeof(dark));
}

// An editor spanning 100 to 900 and a dialog 300 wide give x = 100 + (800 - 300) / 2 = 350. When
// no window is found, the dialog stays where its template put it.
void centre_on_editor(HWND dialog) {
    const Found_window view = find_view_window();
    if (!view.window)
        return;
    RECT own{};
    GetWindowRect(dialog, &own);
    const int x = view.rect.left + ((view.rect.right - view.rect.left) - (own.right - own.left)) / 2;
    const int y = view.rect.top + ((view.rect.bottom - view.rect.top) - (own.bottom - own.top)) / 2;
    SetWindowPos(dialog, HWND_TOPMOST, x, y, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE);
}

void draw_button(const DRAWITEMSTRUCT& item) {
    const Colours& c = is_dark() ? dark_buttons : light_buttons;
    HBRUSH fill = CreateSolidBrush((item.itemState & ODS_SELECTED) ? c.pressed : c.unpressed);
    RECT rect = item.rcItem;
    FillRect(item.hDC, &rect, fill);
    SetTextColor(item.hDC, c.button_text);
    SetBkMode(item.hDC, TRANSPARENT);
    wchar_t text[256] = {};
    GetWindowTextW(item.hwndItem, text, 256);
    DrawTextW(item.hDC, text, -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(item.hDC, &rect);
    DeleteObject(fill);
}

// For the WM_CTLCOLOR messages a dialog procedure returns the brush itself, and FALSE asks for the
// default colours. The system does not free the brush, so the process-wide ones can be handed out
// repeatedly.
INT_PTR colour_control(WPARAM dc, HBRUSH brush, COLORREF background) {
    if (!is_dark())
        return FALSE; // system colours
    SetTextColor(reinterpret_cast<HDC>(dc), dark_text);
    SetBkColor(reinterpret_cast<HDC>(dc), background);
    return reinterpret_cast<INT_PTR>(brush);
}

/// What one dialog keeps with its window (DWLP_USER).
struct Dialog_state {
    /// One buffer per dialog, so that two editors may each show one at the same time.
    wchar_t answer[dialog_answer_units] = {};
    Dialog_ending* ending = nullptr;
};

/// Null before WM_INITDIALOG.
Dialog_state* state_of(HWND dialog) {
    return reinterpret_cast<Dialog_state*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

INT_PTR CALLBACK dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        Dialog_state& state = *state_of(dialog);
        SendDlgItemMessageW(dialog, dialog_edit_id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(state.answer));
        centre_on_editor(dialog);
        apply_title_bar(dialog);
        // Publishes the window and learns in the same call whether a cancel was requested before
        // it existed.
        if (state.ending->shown(dialog))
            EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    case WM_COMMAND:
        // The whole of wparam is compared, so only a zero notification code matches, as in a
        // button click or the IDCANCEL that Dialog_ending::request posts.
        if (wparam == IDOK) {
            SendDlgItemMessageW(dialog, dialog_edit_id, WM_GETTEXT, dialog_answer_units,
                                reinterpret_cast<LPARAM>(state_of(dialog)->answer));
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (wparam == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        // Destruction can come before WM_INITDIALOG has stored the state, hence the test.
        // Withdrawing the window keeps a later request() from posting to a dead handle.
        if (Dialog_state* state = state_of(dialog))
            state->ending->shown(nullptr);
        EndDialog(dialog, 0);
        return TRUE;
    case WM_SETTINGCHANGE:
        // lparam names the setting that changed and may be null.
        if (lparam && lstrcmpiW(reinterpret_cast<const wchar_t*>(lparam), L"ImmersiveColorSet") == 0) {
            apply_title_bar(dialog);
            InvalidateRect(dialog, nullptr, TRUE);
        }
        return FALSE;
    case WM_DRAWITEM:
        draw_button(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
        return FALSE;
    case WM_CTLCOLOREDIT:
        return colour_control(wparam, dark_brushes().edit, dark_edit_background);
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        return colour_control(wparam, dark_brushes().dialog, dark_dialog_background);
    default:
        return FALSE;
    }
}

} // namespace

void Dialog_ending::request() {
    // Set before the window is read, as the dialog publishes its window before it reads this: one of
    // the two sees the other.
    _requested.store(true);
    // Posting returns without waiting for the dialog's thread, and the message takes the same path
    // as the Cancel button. The flag is never cleared, so this object also ends each dialog opened
    // with it later.
    if (HWND dialog = _dialog.load())
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

// The store must come before the load. If request() read a null window, its flag was set before
// this store, so the load here returns true; if it read the window, it posts the cancel itself.
bool Dialog_ending::shown(HWND dialog) {
    _dialog.store(dialog);
    return _requested.load();
}

Label_extent measure_dialog_label(const std::string& label) {
    std::vector<std::string_view> lines;
    std::string_view rest = label;
    while (!rest.empty()) {
        // "One\n\nTwo" gives three lines, the middle one empty; a newline at the very end adds
        // none, as nothing is left to loop over.
        const auto end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    if (lines.empty())
        return {};
    const auto longest =
        std::max_element(lines.begin(), lines.end(),
                         [](std::string_view a, std::string_view b) { return a.size() < b.size(); });
    const std::wstring line = utf8_to_utf16(*longest);
    HDC screen = GetDC(nullptr);
    HFONT font =
        CreateFontW(font_points, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, font_face);
    HGDIOBJ previous = SelectObject(screen, font);
    SIZE extent{};
    GetTextExtentPoint32W(screen, line.c_str(), int(line.size()), &extent);
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return {extent.cx, std::int32_t(lines.size()) * extent.cy};
}

std::optional<std::string> run_text_input_dialog(HWND owner, const std::string& title,
                                                 const std::string& label, Dialog_ending& ending) {
    const Label_extent extent = measure_dialog_label(label);
    const short th = short(extent.height);
    // A label 100 wide gives the minimum w = 160 and half = 65: OK spans 10 to 75 and Cancel 85 to
    // 150, with 10 free at each edge and between them. Downwards, the edit starts at th + 20 and
    // the buttons at th + 41; these end at th + 56, 10 above the bottom.
    const short w = short(std::max(extent.width + 20, 160));
    const short half = short((w - 30) / 2);

    Template_writer t;
    t.header(dialog_style, dialog_ex_style, 4, w, short(th + 66), utf8_to_utf16(title));
    t.item(button_class, IDOK, 10, short(th + 41), half, 15, button_style, L"OK");
    t.item(button_class, IDCANCEL, short(half + 20), short(th + 41), half, 15, button_style, L"Cancel");
    t.item(edit_class, dialog_edit_id, 10, short(th + 20), short(w - 20), short(font_points + 2), edit_style,
           L"");
    t.item(static_class, dialog_label_id, 10, 10, short(w - 20), th, label_style, utf8_to_utf16(label));

    Global_block block(std::max(min_template_bytes, t.bytes().size()));
    if (!block.get())
        return std::nullopt;
    void* memory = GlobalLock(block.get());
    if (!memory)
        return std::nullopt;
    std::memcpy(memory, t.bytes().data(), t.bytes().size());
    GlobalUnlock(block.get());

    Dialog_state state;
    state.ending = &ending;
    void* locked = GlobalLock(block.get());
    const INT_PTR result =
        DialogBoxIndirectParamW(GetModuleHandleA(nullptr), static_cast<const DLGTEMPLATE*>(locked), owner,
                                dialog_proc, reinterpret_cast<LPARAM>(&state));
    GlobalUnlock(block.get());
    // A cancel and a failure to create the dialog both count as no answer.
    if (result != IDOK)
        return std::nullopt;
    // The view stops at the terminator. Confirming an empty edit yields an empty string, not
    // nullopt.
    return utf16_to_utf8(std::wstring_view(state.answer));
}

} // namespace moxa
