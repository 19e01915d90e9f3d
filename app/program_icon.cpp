/*
 * Loads the program's icon resource at the system's large and at its small icon size and hands
 * each image to the window with WM_SETICON.
 */
#include "app/program_icon.h"

#include "app/resource.h"

void SetProgramIcon(HWND window) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // Shared icons from the program's resources: the system keeps them for the process.
    HANDLE big = LoadImageA(instance, MAKEINTRESOURCEA(IDI_VARNHOLT), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                            GetSystemMetrics(SM_CYICON), LR_SHARED);
    HANDLE small = LoadImageA(instance, MAKEINTRESOURCEA(IDI_VARNHOLT), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                              GetSystemMetrics(SM_CYSMICON), LR_SHARED);
    // ICON_BIG and ICON_SMALL take separate images, which is why the resource is loaded once at
    // each size.
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}
