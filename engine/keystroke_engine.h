#pragma once
// Compiles a keystroke script into key actions and types them into the focused application.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/key_action.h"

class CWindowEngine;

class CKeystrokeEngine {
public:
    // Copies the script and compiles it at once; compiling never fails.
    explicit CKeystrokeEngine(const std::string& script);
    // Compiles every byte of `text` as an ordinary character: no "<" opens a keyword. For text
    // from outside the program, such as a tag ID, which must not be able to press named keys,
    // chords or pauses. Each printable byte (Windows-1252) becomes one exact character, typed as
    // itself on any layout and under any lock; control bytes keep their keys ("\r" Enter, "\n"
    // CTRL+Enter, "\t" Tab), and the five bytes the code page leaves undefined type nothing.
    struct LiteralText {};
    CKeystrokeEngine(const std::string& text, LiteralText);
    // One piece of a text put together from script and outside text: each piece compiles on its
    // own, a script piece as a script and a literal piece as literal text, into one action list.
    // A keyword never spans two pieces, so a literal piece cannot close or open one.
    // A literal piece in UTF-8 (what is written on a tag) compiles each character to one exact
    // character, none of them Windows-1252 bytes.
    struct Piece {
        std::string text;
        bool literal = false;
        bool utf8 = false;
    };
    explicit CKeystrokeEngine(const std::vector<Piece>& pieces);
    // Releases CTRL, ALT and SHIFT, whatever the engine did.
    virtual ~CKeystrokeEngine();

    CKeystrokeEngine(const CKeystrokeEngine&) = delete;
    CKeystrokeEngine& operator=(const CKeystrokeEngine&) = delete;

    // Fills `action` for a keyword text (the bytes between "<" and the space or ">" ending it).
    // Reads the lock keys' toggle state for the *_ON and *_OFF keywords.
    static KeywordClass ClassifyKeyword(const std::string& keyword, KeyAction& action);
    // The class of a keyword text as the table gives it (KW_NONE for a text that is no keyword),
    // a lock-state keyword counting as KW_ACTION. Needs no keyboard, so a text can be checked
    // before any platform exists.
    static KeywordClass KeywordClassOf(std::string_view keyword);

    // Copies script[start...] up to the first ">" into `argument`. Returns the distance from
    // `start` to just behind the ">", or 0 when the text ends first (then `argument` holds the
    // whole rest of the text).
    static std::int32_t ReadArgument(const std::string& script, std::string& argument,
                                     std::int32_t start);

    // Settings: each only stores. The two texts are borrowed and must stay valid until Run starts.
    void SetTargetWindow(bool on);
    void SetKeyDelay(bool on, std::int32_t milliseconds);
    void SetWindowTitle(const char* title);
    void SetWindowClass(const char* className);
    void SetExactTitle(bool on);
    void SetCaseSensitive(bool on);
    void SetWaitForWindow(bool on, std::int32_t seconds);

    // Types the compiled actions. False when window targeting made it give up.
    bool Run();

    const ActionList& Actions() const { return m_actions; }

private:
    void Compile();
    void CompileLiteral();
    void CompilePieces(const std::vector<Piece>& pieces);
    // Makes room for the actions that most scripts of this length compile to.
    void ReserveActions();
    // One action of the walk or of a repeated block: updates the lock flags, pauses or emits.
    bool PlayAction(const KeyAction& action, CWindowEngine& finder, bool& ctrlLocked,
                    bool& altLocked, bool& shiftLocked);
    // Whether one pass of a repeated block, started with these lock flags, can send an event,
    // sleep or check a window.
    bool PassCanHaveEffect(const ActionList& block, bool ctrlLocked, bool altLocked,
                           bool shiftLocked) const;
    bool EmitAction(const KeyAction& action, CWindowEngine& finder, bool ctrlLocked, bool altLocked,
                    bool shiftLocked);

    // Lets tests type action lists that no script compiles to.
    friend class KeystrokeEngineTestAccess;

    std::string m_strScript;
    const char* m_pszWindowTitle = nullptr;
    const char* m_pszWindowClass = nullptr;
    bool m_bKeyDelay = false;
    bool m_bTargetWindow = false;
    bool m_bExactTitle = false;
    bool m_bCaseSensitive = false;
    bool m_bWaitForWindow = false;
    std::int32_t m_nKeyDelayMs = 0;
    std::int32_t m_nWaitSeconds = 0;
    ActionList m_actions;
};
