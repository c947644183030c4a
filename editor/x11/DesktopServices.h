#pragma once
// What the editor asks of the Linux desktop besides its window: starting the web browser, the file,
// colour and message dialogs of zenity or kdialog, and the folders a plug-in needs. Programs are started
// with posix_spawn and an argument vector, never through a shell, so no text given to them can change
// what runs.

#include <optional>
#include <string>
#include <vector>

namespace cindermill::x11 {

// Starts program (found on PATH) with the arguments and does not wait for it; true when it started.
// The child is collected later by ReapChildren.
bool StartProgram(const std::vector<std::string>& argv);
// Runs program (found on PATH) with the arguments, waits for it and gives what it wrote on its standard
// output; none when it could not be started or did not exit with status 0.
std::optional<std::string> RunProgram(const std::vector<std::string>& argv);
// Collects the programs started by StartProgram that have ended, without waiting.
void ReapChildren();
// Whether an executable of that name is on PATH.
bool IsOnPath(const std::string& program);

// Opens the address in the user's browser through xdg-open; true when xdg-open started.
bool OpenWebAddress(const std::string& address);

// Which dialog program is present, zenity first; empty when there is none.
std::string DialogProgram();

// A file dialog: save when saving, else open. extensions: blank-separated, for example "txt fxp".
// The chosen path, or none when cancelled (or no dialog program exists).
std::optional<std::string> AskForFilePath(bool saving, const std::string& directory,
                                          const std::string& fileName, const std::string& extensions);
// A colour dialog starting at red, green, blue; the chosen colour, or none when cancelled.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};
std::optional<Rgb> AskForRgb(const Rgb& start, const std::string& prompt);
// A message box with the Windows type bits (0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No, ...); the
// answer as Windows numbers it (1 OK, 2 Cancel, 6 Yes, 7 No). Without a dialog program, the cancelled
// answer: No for Yes/No boxes, Cancel otherwise.
int ShowMessage(const std::string& text, const std::string& caption, int type);

// Folders. Each ends without a separator, except the module and host folders, which end with '/'.
// Empty when the path cannot be found or is longer than 255 bytes.
std::string ModuleFolder();
std::string HostFolder();
std::string DesktopFolder();
std::string AppDataFolder();
// The folder of a file path, up to and including its last '/'; empty for a path that is empty, has no
// '/' or ends in one.
std::string FolderOfFile(const std::string& path);

} // namespace cindermill::x11
