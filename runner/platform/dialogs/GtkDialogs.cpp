// The real dialogs, on GTK 3. Each dialog is modal, kept above the game window and runs its
// own loop until answered; the game does not advance meanwhile.
#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/Console.h"
#include "platform/dialogs/DialogFilters.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/ErrorFormState.h"
#include "platform/dialogs/ModelessAnswers.h"
#include "platform/window/OSWindow.h"

namespace {
namespace KW_LOCAL {

// Ids for the error form's own buttons. GTK's predefined responses, such as the one for closing
// the window, are negative, so these positive values cannot be mistaken for them in
// ShowErrorForm's loop.
constexpr int kResponseCopy = 1063;
constexpr int kResponseClear = 1064;
constexpr int kResponseAbort = 3;
constexpr int kResponseIgnore = 4;
// Counted in characters, not bytes: 4096 characters can take up to 16384 bytes of UTF-8. A longer
// default text is cut to this length when it is put in the entry.
constexpr int kMaxEnteredCharacters = 4096;

// Starts GTK on the first call and remembers the outcome: -1 is not tried yet, 0 failed, 1
// running. A failure is not retried. gtk_init_check is used because gtk_init would end the whole
// program when no display can be opened. The locale call has to come before it to have an effect.
bool StartGtk() {
    static int started = -1;
    if (started < 0) {
        // The numbers the runner reads and writes keep the C locale.
        gtk_disable_setlocale();
        started = gtk_init_check(nullptr, nullptr) ? 1 : 0;
    }
    return started == 1;
}

// Texts from scripts may hold bytes that are not UTF-8; GTK shows only valid UTF-8.
std::string Valid(const std::string& text) {
    // Bytes that do not form valid UTF-8 come back as U+FFFD. The result is a new string that
    // belongs to the caller, hence the copy and the g_free.
    gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
    std::string result = valid != nullptr ? valid : "";
    g_free(valid);
    return result;
}

// Handles what is already pending and returns without waiting for more; FALSE keeps each iteration
// from blocking.
void FlushEvents() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// The game window's events reach the dialog's loop through this source: it is ready when the
// window's connection has something to read or holds events already read.
struct GameWindowSource {
    // Has to stay the first member: GLib allocates the whole struct and hands out a GSource*,
    // which the callbacks cast back to GameWindowSource*.
    GSource source;
    // The tag g_source_add_unix_fd returns, not the descriptor's number; GameWindowCheck needs it
    // to ask what the poll found.
    gpointer fd;
};

// Runs before the loop polls. A timeout of -1 lets the poll sleep as long as nothing happens,
// while returning true dispatches without sleeping. Events already read from the connection need
// that, since they no longer make the descriptor readable.
gboolean GameWindowPrepare(GSource*, gint* timeout) {
    *timeout = -1;
    return OSWindow_EventsWaiting();
}

// Runs after the poll. The waiting events are asked for again because some may have been read from
// the connection since GameWindowPrepare looked.
gboolean GameWindowCheck(GSource* source) {
    auto* s = reinterpret_cast<GameWindowSource*>(source);
    return (g_source_query_unix_fd(source, s->fd) & G_IO_IN) != 0 || OSWindow_EventsWaiting();
}

// Continuing keeps the source attached for the dialog's whole run; removing it would serve the
// game window once and then leave it without service until the dialog is answered.
gboolean GameWindowDispatch(GSource*, GSourceFunc, gpointer) {
    OSWindow_ServiceWhileWaiting();
    return G_SOURCE_CONTINUE;
}

// Prepare, check and dispatch, in the order GLib calls them. There is no finalize, as a
// GameWindowSource owns nothing beyond its own memory. GLib keeps a pointer to this table, so it
// must outlive each source made from it.
GSourceFuncs g_GameWindowFuncs = {GameWindowPrepare, GameWindowCheck, GameWindowDispatch, nullptr, nullptr, nullptr};

// Shows a modal dialog with all its parts. The game window first lets go of the pointer: the
// button press that opened the dialog would otherwise keep the mouse from it. The frame the
// window shows is kept before anything covers it, to be shown again where it is uncovered.
void ShowModal(GtkWidget* dialog) {
    OSWindow_KeepShownFrame();
    OSWindow_ReleasePointer();
    gtk_widget_show_all(dialog);
}

// Runs a modal dialog until it answers, showing it first when it is not shown yet (see
// ShowModal). While the dialog is up the game window's events are taken, and a part of the
// window that the dialog (or one before it) uncovers shows the last frame again.
gint RunModal(GtkWidget* dialog) {
    OSWindow_KeepShownFrame();
    OSWindow_ReleasePointer();
    // Takes what has piled up before the dialog's loop starts. This is also the only service the
    // game window gets here when it has no descriptor to watch.
    OSWindow_ServiceWhileWaiting();
    GSource* source = nullptr;
    const int fd = OSWindow_EventFd();
    // A negative descriptor means there is nothing to poll; the dialog then runs without the extra
    // source.
    if (fd >= 0) {
        source = g_source_new(&g_GameWindowFuncs, sizeof(GameWindowSource));
        reinterpret_cast<GameWindowSource*>(source)->fd = g_source_add_unix_fd(source, fd, G_IO_IN);
        // A null context is the default one, which is the context gtk_dialog_run's loop works on.
        g_source_attach(source, nullptr);
    }
    // Returns a button's id, or a negative GTK response when the dialog is closed in another way.
    // The dialog still exists afterwards, so callers may read its widgets or run it again, and
    // must end with Finish.
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    if (source != nullptr) {
        // Destroying detaches the source from the context, so it no longer fires between dialogs;
        // the unref then gives up the reference held since g_source_new.
        g_source_destroy(source);
        g_source_unref(source);
    }
    return response;
}

// Ends a modal dialog. The events left by the destruction are run here, because the dialog's own
// loop is over by now. Widgets inside the dialog, and strings they own, must not be used after
// this.
void Finish(GtkWidget* dialog) {
    gtk_widget_destroy(dialog);
    FlushEvents();
}

// Keeps a dialog within the work area of its screen's monitor (the screen less the panels a
// desktop keeps; the whole screen without a window manager): a dialog that comes up larger, as
// the file chooser does with its remembered size, is made smaller, and one that lies over the
// edge is moved in, so that its buttons can be reached. Runs whenever the window is placed or
// sized.
gboolean FitWorkArea(GtkWidget* widget, GdkEvent*, gpointer) {
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window == nullptr) return FALSE;
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(window), window);
    if (monitor == nullptr) return FALSE;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    if (area.width <= 0 || area.height <= 0) return FALSE;
    int width = 0, height = 0, x = 0, y = 0;
    gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
    gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
    // The size is settled before the position, since the room left for moving depends on it. The
    // error form's 720 by 520 on a 640 by 480 work area becomes 640 by 480. Nothing is called when
    // the dialog already fits, so the event caused by a resize or move does not set off another
    // one.
    const int fitWidth = std::min(width, area.width), fitHeight = std::min(height, area.height);
    if (fitWidth != width || fitHeight != height) gtk_window_resize(GTK_WINDOW(widget), fitWidth, fitHeight);
    // The upper bound never falls below the lower one, because the fitted width is at most the
    // area's. With an area 1920 wide from x 0, a dialog 600 wide at 1500 moves to 1320; one that
    // fills the width can only lie at 0.
    const int fitX = std::clamp(x, area.x, area.x + area.width - fitWidth);
    const int fitY = std::clamp(y, area.y, area.y + area.height - fitHeight);
    if (fitX != x || fitY != y) gtk_window_move(GTK_WINDOW(widget), fitX, fitY);
    // FALSE passes the event on, so GTK's own handling of it still takes place.
    return FALSE;
}

// The map event catches a dialog as it first appears, the configure event each later move or
// change of size.
void KeepInWorkArea(GtkWidget* dialog) {
    g_signal_connect(dialog, "configure-event", G_CALLBACK(FitWorkArea), nullptr);
    g_signal_connect(dialog, "map-event", G_CALLBACK(FitWorkArea), nullptr);
}

// What the modal dialogs other than the file chooser share. Called before the dialog is shown, so
// that the centring applies to its first placement.
void PrepareWindow(GtkWidget* dialog, const std::string& caption) {
    gtk_window_set_title(GTK_WINDOW(dialog), Valid(caption).c_str());
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    KeepInWorkArea(dialog);
}

// The part before the last slash: "a/b.txt" gives "a", "/b.txt" gives "/", and "b.txt" gives an
// empty string, which RunFileDialog takes to mean that the name has no folder of its own.
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The absolute, tidied form of a path; a relative one lies in `folder` (an absolute path, or
// empty for the current folder).
std::string Canonical(const std::string& path, const std::string& folder) {
    gchar* absolute = g_canonicalize_filename(path.c_str(), folder.empty() ? nullptr : folder.c_str());
    std::string result = absolute != nullptr ? absolute : "";
    g_free(absolute);
    return result;
}

// The part after the last slash, or the whole path when it has none. "a/b/" gives an empty string,
// so RunFileDialog then presets a folder but no name.
std::string BaseOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class GtkDialogs;

// What OnModelessResponse needs to turn a response into an answer. Each belongs to its dialog's
// "response" connection and is deleted by DeleteModelessContext when that connection goes. The
// entry is null for messages and questions, and the password is null for everything but a login.
struct ModelessContext {
    GtkDialogs* owner;
    int32_t handle;
    ModelessKind kind;
    GtkWidget* entry;
    GtkWidget* password;
};

void OnModelessResponse(GtkDialog* dialog, gint response, gpointer data);

void DeleteModelessContext(gpointer data, GClosure*) { delete static_cast<ModelessContext*>(data); }

// Adds a one-line entry to the box, under a label unless that is null. Enter in the entry triggers
// the dialog's default button. With visible false the typed characters are masked on screen, but
// gtk_entry_get_text still returns them as typed.
GtkWidget* AddEntry(GtkWidget* box, const char* label, const std::string& text, bool visible) {
    if (label != nullptr) {
        GtkWidget* l = gtk_label_new(label);
        gtk_label_set_xalign(GTK_LABEL(l), 0.0f);
        gtk_box_pack_start(GTK_BOX(box), l, FALSE, FALSE, 0);
    }
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_max_length(GTK_ENTRY(entry), kMaxEnteredCharacters);
    gtk_entry_set_text(GTK_ENTRY(entry), Valid(text).c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_entry_set_visibility(GTK_ENTRY(entry), visible ? TRUE : FALSE);
    gtk_widget_set_size_request(entry, 320, -1);
    gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
    return entry;
}

// Modal calls build a dialog, loop in RunModal and return the answer. Modeless ones return a
// handle at once: OnModelessResponse later stores the answer through Answered, and
// TakeModelessAnswer hands it out. GTK events for modeless dialogs run in PumpModeless, so the
// game has to call that regularly for answers to arrive.
class GtkDialogs final : public IDialogs {
public:
    ~GtkDialogs() override {
        // Works on a copy, so the loop does not depend on m_OpenModeless staying unchanged while
        // widgets are destroyed.
        std::map<int32_t, GtkWidget*> open = m_OpenModeless;
        for (const auto& [handle, w] : open) gtk_widget_destroy(w);
        FlushEvents();
    }

    const char* Name() const override { return "gtk"; }

    int32_t OpenModeless(const ModelessRequest& request) override {
        // The handle exists before the dialog does, because the context carries it to the response
        // handler.
        int32_t handle = m_Modeless.Open();
        auto* context = new ModelessContext{this, handle, request.kind, nullptr, nullptr};
        GtkWidget* dialog = nullptr;
        switch (request.kind) {
            case ModelessKind::Message:
            case ModelessKind::Question: {
                bool question = request.kind == ModelessKind::Question;
                // The text goes in through "%s", as GTK reads this argument as a printf format: a
                // script's "100%" would otherwise be taken for the start of a conversion.
                dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT,
                                                question ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_OTHER,
                                                GTK_BUTTONS_NONE, "%s", Valid(request.text).c_str());
                if (question) {
                    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Yes", GTK_RESPONSE_YES, "_No",
                                           GTK_RESPONSE_NO, nullptr);
                    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
                } else {
                    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
                    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
                }
                gtk_window_set_deletable(GTK_WINDOW(dialog), FALSE);
                break;
            }
            case ModelessKind::Input:
            case ModelessKind::Login: {
                dialog = gtk_dialog_new_with_buttons("", nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, "_OK",
                                                     GTK_RESPONSE_OK, "_Cancel", GTK_RESPONSE_CANCEL,
                                                     nullptr);
                gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
                GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
                gtk_container_set_border_width(GTK_CONTAINER(area), 12);
                gtk_box_set_spacing(GTK_BOX(area), 8);
                if (request.kind == ModelessKind::Input) {
                    GtkWidget* label = gtk_label_new(Valid(request.text).c_str());
                    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
                    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
                    gtk_box_pack_start(GTK_BOX(area), label, FALSE, FALSE, 0);
                    context->entry = AddEntry(area, nullptr, request.defaultText, true);
                } else {
                    context->entry = AddEntry(area, "Username", request.defaultText, true);
                    context->password = AddEntry(area, "Password", request.defaultPassword, false);
                }
                break;
            }
        }
        std::string caption = request.kind == ModelessKind::Login ? std::string("Login") : request.caption;
        // The same setup as PrepareWindow except that the dialog is not made modal, so it does not
        // block input to the program's other GTK windows.
        gtk_window_set_title(GTK_WINDOW(dialog), Valid(caption).c_str());
        gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
        KeepInWorkArea(dialog);
        // From here on the connection owns the context, and DeleteModelessContext frees it along
        // with the handler.
        g_signal_connect_data(dialog, "response", G_CALLBACK(OnModelessResponse), context,
                              DeleteModelessContext, GConnectFlags(0));
        // Entered before any events run: the flush below may already deliver a response, and
        // Answered must then find the entry to erase. Entered later, it would keep a pointer to a
        // destroyed dialog.
        m_OpenModeless[handle] = dialog;
        gtk_widget_show_all(dialog);
        FlushEvents();
        return handle;
    }

    bool TakeModelessAnswer(int32_t handle, ModelessAnswer* answer) override {
        return m_Modeless.Take(handle, answer);
    }

    void PumpModeless() override { FlushEvents(); }

    // Withdraws a dialog without an answer. Forgetting the handle also drops an answer that was
    // given but not yet taken; in that case the dialog is already gone from m_OpenModeless and
    // nothing is left to destroy. An unknown handle does nothing.
    void CloseModeless(int32_t handle) override {
        m_Modeless.Forget(handle);
        auto it = m_OpenModeless.find(handle);
        if (it == m_OpenModeless.end()) return;
        GtkWidget* dialog = it->second;
        m_OpenModeless.erase(it);
        gtk_widget_destroy(dialog);
        FlushEvents();
    }

    // Called from a modeless dialog's response.
    void Answered(GtkWidget* dialog, int32_t handle, const ModelessAnswer& answer) {
        m_Modeless.Answer(handle, answer);
        // The entry goes before the widget, so m_OpenModeless does not hold this dialog while it
        // is being destroyed.
        m_OpenModeless.erase(handle);
        gtk_widget_destroy(dialog);
    }

    void ShowMessage(const std::string& caption, const std::string& text) override {
        GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                                   GTK_BUTTONS_OK, "%s", Valid(text).c_str());
        PrepareWindow(dialog, caption);
        RunModal(dialog);
        Finish(dialog);
    }

    bool AskQuestion(const std::string& caption, const std::string& text) override {
        GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                                   GTK_BUTTONS_NONE, "%s", Valid(text).c_str());
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Yes", GTK_RESPONSE_YES, "_No", GTK_RESPONSE_NO,
                               nullptr);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
        gtk_window_set_deletable(GTK_WINDOW(dialog), FALSE);
        PrepareWindow(dialog, caption);
        int response;
        // Escape and the window's close are not answers.
        do {
            // Running the same dialog again keeps it on screen, so an ignored response looks to
            // the user as if nothing had happened.
            response = RunModal(dialog);
        } while (response != GTK_RESPONSE_YES && response != GTK_RESPONSE_NO);
        Finish(dialog);
        return response == GTK_RESPONSE_YES;
    }

    // Returns true only for OK. On Cancel, Escape or closing, *result keeps the value the caller
    // gave it.
    bool GetString(const std::string& caption, const std::string& prompt,
                   const std::string& defaultText, std::string* result) override {
        GtkWidget* dialog = gtk_dialog_new_with_buttons(
            "", nullptr, GTK_DIALOG_MODAL, "_OK", GTK_RESPONSE_OK, "_Cancel", GTK_RESPONSE_CANCEL,
            nullptr);
        PrepareWindow(dialog, caption);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
        gtk_container_set_border_width(GTK_CONTAINER(area), 12);
        gtk_box_set_spacing(GTK_BOX(area), 8);
        GtkWidget* label = gtk_label_new(Valid(prompt).c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
        GtkWidget* entry = gtk_entry_new();
        gtk_entry_set_max_length(GTK_ENTRY(entry), kMaxEnteredCharacters);
        gtk_entry_set_text(GTK_ENTRY(entry), Valid(defaultText).c_str());
        gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
        gtk_widget_set_size_request(entry, 420, -1);
        gtk_box_pack_start(GTK_BOX(area), label, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(area), entry, FALSE, FALSE, 0);
        ShowModal(dialog);
        gtk_widget_grab_focus(entry);
        int response = RunModal(dialog);
        bool ok = response == GTK_RESPONSE_OK;
        // The text belongs to the entry, so it is copied before Finish destroys the dialog.
        if (ok && result != nullptr) *result = gtk_entry_get_text(GTK_ENTRY(entry));
        Finish(dialog);
        return ok;
    }

    bool OpenFile(const FileDialogRequest& request, std::string* chosen) override {
        return RunFileDialog(request, chosen, false);
    }

    bool SaveFile(const FileDialogRequest& request, std::string* chosen) override {
        return RunFileDialog(request, chosen, true);
    }

    // Runs the form until Abort or an allowed Ignore. Copy and Clear also end a RunModal call, so
    // the loop handles them and runs the same dialog again.
    ErrorFormChoice ShowErrorForm(const std::string& text, bool allowIgnore) override {
        ErrorFormState state(text);
        GtkWidget* dialog = gtk_dialog_new();
        PrepareWindow(dialog, "Code Error");
        gtk_window_set_deletable(GTK_WINDOW(dialog), FALSE);
        gtk_window_set_default_size(GTK_WINDOW(dialog), 720, 520);
        GtkWidget* abortButton = gtk_dialog_add_button(GTK_DIALOG(dialog), "Abort", kResponseAbort);
        GtkWidget* ignoreButton = gtk_dialog_add_button(GTK_DIALOG(dialog), "Ignore", kResponseIgnore);
        gtk_dialog_add_button(GTK_DIALOG(dialog), "Copy", kResponseCopy);
        gtk_dialog_add_button(GTK_DIALOG(dialog), "Clear", kResponseClear);
        GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
        GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC,
                                       GTK_POLICY_ALWAYS);
        GtkWidget* view = gtk_text_view_new();
        gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
        gtk_text_view_set_monospace(GTK_TEXT_VIEW(view), TRUE);
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
        // Only the shown text is made valid UTF-8; Copy hands over the report as it was passed in.
        gtk_text_buffer_set_text(buffer, Valid(state.Shown()).c_str(), -1);
        gtk_container_add(GTK_CONTAINER(scroller), view);
        gtk_box_pack_start(GTK_BOX(area), scroller, TRUE, TRUE, 0);
        ShowModal(dialog);
        // Has to follow ShowModal, whose gtk_widget_show_all would make the button visible again.
        // The loop checks allowIgnore as well, so the response is refused even if it comes.
        if (!allowIgnore) gtk_widget_hide(ignoreButton);
        gtk_widget_grab_focus(abortButton);
        ErrorFormChoice choice = ErrorFormChoice::Abort;
        for (;;) {
            int response = RunModal(dialog);
            if (response == kResponseAbort) break;
            if (response == kResponseIgnore && allowIgnore) {
                choice = ErrorFormChoice::Ignore;
                break;
            }
            if (response == kResponseCopy) {
                std::string copy;
                if (state.TextToCopy(&copy)) OSClipboard_SetText(copy.c_str());
            } else if (response == kResponseClear) {
                state.Clear();
                // Shown now returns a single blank, and TextToCopy returns false, so a later Copy
                // leaves the clipboard as it is.
                gtk_text_buffer_set_text(buffer, state.Shown().c_str(), -1);
            }
            // Escape and the window's close do not end the form.
        }
        Finish(dialog);
        return choice;
    }

private:
    // Shared by OpenFile and SaveFile. Loops until a usable name is accepted or the dialog is
    // dismissed; *chosen is written only when it returns true.
    bool RunFileDialog(const FileDialogRequest& request, std::string* chosen, bool save) {
        std::string title = !request.title.empty() ? request.title : (save ? "Save As" : "Open");
        GtkWidget* dialog = gtk_file_chooser_dialog_new(
            Valid(title).c_str(), nullptr,
            save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
            GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
        gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
        gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
        KeepInWorkArea(dialog);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        gtk_file_chooser_set_local_only(chooser, TRUE);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);

        std::vector<DialogFilter> filters = DialogFilter_Parse(request.filter);
        // Parallel to filters: gtkFilters[i] was built from filters[i]. The save branch relies on
        // this to get from the chooser's current filter back to its extension.
        std::vector<GtkFileFilter*> gtkFilters;
        for (const DialogFilter& f : filters) {
            GtkFileFilter* gf = gtk_file_filter_new();
            gtk_file_filter_set_name(gf, Valid(f.description).c_str());
            for (const std::string& p : f.patterns)
                gtk_file_filter_add_pattern(gf, DialogFilter_CaseFoldPattern(p).c_str());
            gtk_file_chooser_add_filter(chooser, gf);  // the chooser takes the reference
            gtkFilters.push_back(gf);
        }
        if (!gtkFilters.empty()) gtk_file_chooser_set_filter(chooser, gtkFilters.front());

        // The dialog starts in the default name's folder, else in the folder asked for. A
        // relative default name, folder part and all, lies in the folder asked for.
        const std::string asked = request.folder.empty() ? std::string() : Canonical(request.folder, "");
        const std::string nameFolder = FolderOf(request.defaultName);
        // With the folder "/home/u" and the default name "sub/a.txt", the dialog starts in
        // "/home/u/sub". An absolute name folder wins over the one asked for. When both are empty
        // the chooser picks its own starting place.
        const std::string folder = nameFolder.empty() ? asked : Canonical(nameFolder, asked);
        if (!folder.empty()) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
        std::string base = BaseOf(request.defaultName);
        if (!base.empty()) {
            if (save) {
                // A save name need not exist yet, so it is only typed into the name field, which
                // takes UTF-8. Opening selects an existing file instead and takes the path's bytes
                // unchanged.
                gtk_file_chooser_set_current_name(chooser, Valid(base).c_str());
            } else {
                gtk_file_chooser_set_filename(chooser, Canonical(request.defaultName, asked).c_str());
            }
        }

        std::string defaultExtension = DialogFilter_DefaultExtension(request.filter);
        bool ok = false;
        std::string name;
        while (RunModal(dialog) == GTK_RESPONSE_ACCEPT) {
            gchar* picked = gtk_file_chooser_get_filename(chooser);
            // Accepted without a name that can be used as a local path: the dialog simply runs
            // again.
            if (picked == nullptr) continue;
            name = picked;
            g_free(picked);
            if (!save) {
                // A folder or a name that does not exist is not accepted for opening; the chooser
                // stays up for another choice.
                if (!g_file_test(name.c_str(), G_FILE_TEST_IS_REGULAR)) continue;
                ok = true;
                break;
            }
            // Stays empty when the chooser has no filter or its current one is not in the list;
            // only the default extension is then left to go by.
            std::string chosenExtension;
            GtkFileFilter* current = gtk_file_chooser_get_filter(chooser);
            for (size_t i = 0; i < gtkFilters.size(); ++i)
                if (gtkFilters[i] == current) chosenExtension = DialogFilter_Extension(filters[i]);
            name = DialogFilter_AddExtension(name, chosenExtension, defaultExtension);
            // Checked after the extension is added, so the question concerns the file whose name
            // will be returned. Answering No goes back to the chooser, with the loop replacing the
            // name on the next accept.
            if (g_file_test(name.c_str(), G_FILE_TEST_EXISTS)) {
                std::string question = BaseOf(name) + " already exists.\nDo you want to replace it?";
                if (!AskQuestion("Confirm Save As", question)) continue;
            }
            ok = true;
            break;
        }
        Finish(dialog);
        if (ok && chosen != nullptr) *chosen = name;
        return ok;
    }

    ModelessAnswers m_Modeless;
    std::map<int32_t, GtkWidget*> m_OpenModeless;  // by handle
};

// Turns a modeless dialog's response into a ModelessAnswer and passes it to the owner, which also
// destroys the dialog. For input and login, any response but OK counts as a cancel: ok is false
// and the entries are not read.
void OnModelessResponse(GtkDialog* dialog, gint response, gpointer data) {
    auto* context = static_cast<ModelessContext*>(data);
    ModelessAnswer answer;
    switch (context->kind) {
        case ModelessKind::Message:
            if (response != GTK_RESPONSE_OK) return;  // only OK closes a message
            answer.ok = true;
            break;
        case ModelessKind::Question:
            if (response != GTK_RESPONSE_YES && response != GTK_RESPONSE_NO) return;
            answer.ok = response == GTK_RESPONSE_YES;
            break;
        case ModelessKind::Input:
        case ModelessKind::Login:
            answer.ok = response == GTK_RESPONSE_OK;
            if (answer.ok) {
                // Copied into the answer now, since the entries are destroyed with the dialog in
                // Answered.
                answer.text = gtk_entry_get_text(GTK_ENTRY(context->entry));
                if (context->password != nullptr)
                    answer.password = gtk_entry_get_text(GTK_ENTRY(context->password));
            }
            break;
    }
    // The context goes with the dialog's signal handlers; take what is needed first.
    GtkDialogs* owner = context->owner;
    int32_t handle = context->handle;
    owner->Answered(GTK_WIDGET(dialog), handle, answer);
}

}  // namespace KW_LOCAL
}  // namespace

// Returns null when GTK cannot start, for example without a display, so the caller has to be ready
// to use other dialogs.
std::unique_ptr<IDialogs> Dialogs_CreateGtk() {
    if (!KW_LOCAL::StartGtk()) return nullptr;
    return std::make_unique<KW_LOCAL::GtkDialogs>();
}
