// The interaction names that exist only as names: each writes its line to the log console and
// answers a fixed value; those that stand for a dialog clear the input as a dialog would.
#include "core/Builtins.h"
#include "core/Console.h"
#include "game/Input.h"
#include "interaction/InteractionHandlers.h"

namespace {
namespace KW_LOCAL {

// The fixed answers a stub can give, turned into a result by the switch in Run.
enum class Answer { None, RealZero, RealOne, EmptyString };

// One stub's whole behaviour as data, so a further name needs a constant and a one-line handler
// but no new logic. The three fields are given by position in the constants below.
struct Stub {
    // Written to the log console exactly as it stands, so it has to carry its own newline.
    const char* line;
    Answer answer;
    // True for the stubs that stand for a dialog; Run then clears the input after answering.
    bool clearsInput;
};

// Logs the line, writes the answer, then clears the input if asked. With kShowMessageExt it prints
// the show_message_ext line, sets the result to 1.0 and calls IO_Clear; with kMessageAlpha it
// prints and does nothing else.
void Run(const Stub& stub, DynValue* result) {
    // The line goes through "%s" so that a percent sign in a stub's text would be printed and not
    // read as a format directive.
    g_pMainConsole->Output("%s", stub.line);
    switch (stub.answer) {
        // The result is not touched here, so the script sees whatever the caller had put in it
        // beforehand.
        case Answer::None: break;
        case Answer::RealZero: DynValue_SetReal(result, 0.0); break;
        case Answer::RealOne: DynValue_SetReal(result, 1.0); break;
        case Answer::EmptyString: DynValue_SetString(result, ""); break;
    }
    if (stub.clearsInput) IO_Clear();
}

// Clears the input like a dialog but leaves the result alone.
constexpr Stub kShowInfo{"show_info(str) not supported\n", Answer::None, true};
// Answers 0.0 without clearing the input, unlike the show_info stub above.
constexpr Stub kLoadInfo{"load_info(str) not supported\n", Answer::RealZero, false};
constexpr Stub kShowMessageExt{"show_message_ext(str,but1,but2,but3) not impleneted\n", Answer::RealOne, true};
// This and the message_ stubs that follow, down to message_caption, stand for settings and not for
// dialogs: they log, leave the result alone and keep the input.
constexpr Stub kMessageBackground{"message_background(back) not impleneted\n", Answer::None, false};
constexpr Stub kMessageButton{"message_button(spr) not impleneted\n", Answer::None, false};
constexpr Stub kMessageTextFont{"message_text_font(name,size,color,style) not impleneted\n", Answer::None, false};
constexpr Stub kMessageButtonFont{"message_button_font(name,size,color,style) not impleneted\n", Answer::None, false};
constexpr Stub kMessageInputFont{"message_input_font(name,size,color,style) not impleneted\n", Answer::None, false};
constexpr Stub kMessageAlpha{"message_alpha(alpha) not impleneted\n", Answer::None, false};
constexpr Stub kMessageMouseColor{"message_mouse_color(col) not impleneted\n", Answer::None, false};
constexpr Stub kMessageInputColor{"message_input_color(col) not impleneted\n", Answer::None, false};
constexpr Stub kMessagePosition{"message_position(x,y) not impleneted\n", Answer::None, false};
constexpr Stub kMessageSize{"message_size(w,h)not impleneted\n", Answer::None, false};
constexpr Stub kMessageCaption{"message_caption(show,str) not impleneted\n", Answer::None, false};
// The answer is 0.0 whatever default the script passes, because Run is never given the arguments.
// The same holds for show_menu_pos and get_color.
constexpr Stub kShowMenu{"show_menu(str,default) not implemented.\n", Answer::RealZero, true};
constexpr Stub kShowMenuPos{"show_menu_pos(X,Y,str,default) not implemented.\n", Answer::RealZero, true};
constexpr Stub kGetColor{"get_color(def) is not implemented\n", Answer::RealZero, true};
// The two directory stubs answer an empty string, so a script that expects text still gets a
// string and not a real.
constexpr Stub kGetDirectory{"get_directory(dname) not implemented.\n", Answer::EmptyString, true};
constexpr Stub kGetDirectoryAlt{"get_directory_alt(capt,root) not implemented.\n", Answer::EmptyString, true};

}  // namespace KW_LOCAL
}  // namespace

// The handlers from here on share the built-in signature but use only the result. The instances,
// the argument count and the arguments are unnamed and unread, so a wrong count or type changes
// nothing here.
void F_ShowInfo(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kShowInfo, result); }
void F_LoadInfo(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kLoadInfo, result); }
void F_ShowMessageExt(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kShowMessageExt, result); }
void F_MessageBackground(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kMessageBackground, result); }
void F_MessageButton(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kMessageButton, result); }
void F_MessageTextFont(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kMessageTextFont, result); }
void F_MessageButtonFont(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kMessageButtonFont, result); }
void F_MessageInputFont(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kMessageInputFont, result); }
void F_MessageAlpha(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kMessageAlpha, result); }
void F_MessageMouseColor(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kMessageMouseColor, result); }
void F_MessageInputColor(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kMessageInputColor, result); }
void F_MessagePosition(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kMessagePosition, result); }
void F_MessageSize(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kMessageSize, result); }
void F_MessageCaption(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kMessageCaption, result); }
void F_ShowMenu(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kShowMenu, result); }
void F_ShowMenuPos(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kShowMenuPos, result); }
void F_GetColor(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kGetColor, result); }
void F_GetDirectory(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kGetDirectory, result); }
void F_GetDirectoryAlt(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::Run(KW_LOCAL::kGetDirectoryAlt, result); }
