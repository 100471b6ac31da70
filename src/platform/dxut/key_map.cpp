/*
 * Translates SDL key events into the Windows virtual-key codes, scan codes and key-message lParam
 * values that window-message handling expects. A key's position is found first in the letter and
 * digit runs through the two scan-code arrays, and otherwise by a search of kKeys. KeyCodeFromSdl
 * then lets the keyboard layout choose the virtual key of letters and digits while keeping the
 * position's scan code. KeyMessageLParam packs a resolved code into the lParam of a key message.
 */
#include "platform/dxut/key_map.h"

namespace platform {
namespace {

// One physical key: its SDL scancode, the virtual key the window messages use for it (0 where they
// carry none), its scan code, and whether it is sent as an extended key.
struct SKeyEntry {
    SDL_Scancode scancode;
    WPARAM virtualKey;
    BYTE scanCode;
    bool extended;
};

// Make codes of the letters A to Z and of the digits 1 to 9, then 0, in SDL's scancode order.
constexpr BYTE kLetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                       0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
constexpr BYTE kDigitScanCodes[10] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B};

// Searched in order by KeyPositionFromSdl, first match wins. Several keys share a scan code and
// differ only by the extended flag, such as HOME and keypad 7 at 0x47 or PAUSE and NUM LOCK at
// 0x45; both Ctrl keys, both Alt keys, and Enter and keypad Enter share a virtual key and are told
// apart the same way.
constexpr SKeyEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F1, VK_F1 + 0, 0x3B, false},
    {SDL_SCANCODE_F2, VK_F1 + 1, 0x3C, false},
    {SDL_SCANCODE_F3, VK_F1 + 2, 0x3D, false},
    {SDL_SCANCODE_F4, VK_F1 + 3, 0x3E, false},
    {SDL_SCANCODE_F5, VK_F1 + 4, 0x3F, false},
    {SDL_SCANCODE_F6, VK_F1 + 5, 0x40, false},
    {SDL_SCANCODE_F7, VK_F1 + 6, 0x41, false},
    {SDL_SCANCODE_F8, VK_F1 + 7, 0x42, false},
    {SDL_SCANCODE_F9, VK_F1 + 8, 0x43, false},
    {SDL_SCANCODE_F10, VK_F1 + 9, 0x44, false},
    {SDL_SCANCODE_F11, VK_F1 + 10, 0x57, false},
    {SDL_SCANCODE_F12, VK_F12, 0x58, false},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
    {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, 0x4F, false},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, 0x50, false},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, 0x51, false},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, 0x4B, false},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, 0x4C, false},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, 0x4D, false},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, 0x47, false},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, 0x48, false},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, 0x49, false},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
    // Keys the window messages do not carry; DirectInput reports them.
    {SDL_SCANCODE_PRINTSCREEN, 0, 0x37, true},
    {SDL_SCANCODE_NONUSHASH, 0, 0x2B, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 0, 0x56, false},
    {SDL_SCANCODE_APPLICATION, 0, 0x5D, true},
    {SDL_SCANCODE_LGUI, 0, 0x5B, true},
    {SDL_SCANCODE_RGUI, 0, 0x5C, true},
};

// The US-layout meaning of a letter or digit position.
SKeyCode FromTypingPosition(SDL_Scancode scancode) {
    // Letters are contiguous in SDL's scancodes, so the offset from A both indexes
    // kLetterScanCodes and, added to 'A', gives the virtual key, which for letters is the
    // upper-case character: SDL_SCANCODE_C gives index 2 and 'C'.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        const int index = scancode - SDL_SCANCODE_A;
        return {static_cast<WPARAM>('A' + index), kLetterScanCodes[index], false};
    }
    // SDL_SCANCODE_1 to SDL_SCANCODE_0 is a run of ten, so index 9 is the 0 key, whose virtual key
    // is '0' rather than '1' + 9.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
        const int index = scancode - SDL_SCANCODE_1;
        return {static_cast<WPARAM>(index == 9 ? '0' : '1' + index), kDigitScanCodes[index], false};
    }
    // A scan code of 0 is how KeyPositionFromSdl learns that the key is neither a letter nor a
    // digit.
    return {0, 0, false};
}

} // namespace

// Gives the key's position independent of layout; a scancode found in neither the runs nor the
// table yields all zeros.
SKeyCode KeyPositionFromSdl(SDL_Scancode scancode) {
    SKeyCode code = FromTypingPosition(scancode);
    // Only keys FromTypingPosition did not recognise reach the table search.
    if (code.scanCode == 0) {
        for (const SKeyEntry& entry : kKeys) {
            if (entry.scancode == scancode) {
                code = {entry.virtualKey, entry.scanCode, entry.extended};
                break;
            }
        }
    }
    return code;
}

// Keeps the physical position's scan code and extended flag but takes the virtual key of letters
// and digits from the layout: on a layout whose key at the Q position types 'a', the event carries
// SDLK_a and so gets virtual key 'A' with Q's scan code. Other keys keep the table's virtual key.
SKeyCode KeyCodeFromSdl(SDL_Keycode key, SDL_Scancode scancode) {
    SKeyCode code = KeyPositionFromSdl(scancode);
    if (key >= SDLK_a && key <= SDLK_z) {
        code.virtualKey = static_cast<WPARAM>('A' + (key - SDLK_a));
    } else if (key >= SDLK_0 && key <= SDLK_9) {
        // SDLK_0 to SDLK_9 are the characters '0' to '9', which are also those keys' virtual-key
        // codes, so the keycode is used as it is.
        code.virtualKey = static_cast<WPARAM>(key);
    }
    return code;
}

// Follows the Windows key-message lParam layout: repeat count 1 in bits 0 to 15, scan code in 16
// to 23, extended in bit 24, Alt held in bit 29, previous state in bit 30, transition in bit 31. A
// key-up sets bits 30 and 31; an autorepeat sets only 30. Example: a first press of an extended
// key with scan code 0x48 gives 0x00480001 | 0x01000000 = 0x01480001.
LPARAM KeyMessageLParam(const SKeyCode& code, bool keyUp, bool repeat, bool altDown) {
    DWORD value = 1u | (static_cast<DWORD>(code.scanCode) << 16);
    if (code.extended) {
        value |= 1u << 24;
    }
    if (altDown) {
        value |= 1u << 29;
    }
    if (keyUp || repeat) {
        value |= 1u << 30;
    }
    if (keyUp) {
        value |= 1u << 31;
    }
    return static_cast<LPARAM>(value);
}

} // namespace platform
