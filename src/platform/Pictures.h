#pragma once

#include <QPixmap>
#include <QString>

// The program's 55 named pictures. Each accessor loads its file on first use and hands out
// the same object from then on; a load that fails returns nullptr and is tried again on the
// next call. Nothing ever replaces or drops a loaded picture.
#define KEYLOFT_PICTURES(X)                             \
    X(about16, "about16.png")                           \
    X(DocExport16, "DocExport16.png")                   \
    X(Logo64, "Logo64.png")                             \
    X(exit16, "exit16.png")                             \
    X(web16, "web16.png")                               \
    X(searchA16, "searchA16.png")                       \
    X(bg_topcopy, "bg_top copy.png")                    \
    X(urgent_48, "urgent_48.png")                       \
    X(up_16, "up_16.png")                               \
    X(down_16, "down_16.png")                           \
    X(next_16, "next_16.png")                           \
    X(floppy_disk_16, "floppy_disk_16.png")             \
    X(accountingCopy_16, "accountingCopy_16.png")       \
    X(cabinet_delete_16, "cabinet_delete_16.png")       \
    X(cabinet_add_16, "cabinet_add_16.png")             \
    X(cabinet_edit_16, "cabinet_edit_16.png")           \
    X(accounting_delete_16, "accounting_delete_16.png") \
    X(accounting_add_16, "accounting_add_16.png")       \
    X(accounting_edit_16, "accounting_edit_16.png")     \
    X(eraser_24, "eraser_24.png")                       \
    X(password_config_16, "password_config_16.png")     \
    X(gear_16, "gear_16.png")                           \
    X(padlock_16, "padlock_16.png")                     \
    X(isp_16, "isp_16.png")                             \
    X(voip_16, "voip_16.png")                           \
    X(downBW_16, "downBW_16.png")                       \
    X(upBW_16, "upBW_16.png")                           \
    X(closeBW_16, "closeBW_16.png")                     \
    X(nextBW_16, "nextBW_16.png")                       \
    X(cabinet_add_24, "cabinet_add_24.gif")             \
    X(cabinet_delete_24, "cabinet_delete_24.gif")       \
    X(padlock_24, "padlock_24.gif")                     \
    X(accounting_add_24, "accounting_add_24.gif")       \
    X(accounting_delete_24, "accounting_delete_24.gif") \
    X(copy_24, "copy_24.gif")                           \
    X(windows_window_24, "windows_window_24.gif")       \
    X(password_zoom_241, "password_zoom_24.gif")        \
    X(password_config_24, "password_config_24.gif")     \
    X(floppy_disk_241, "floppy_disk_24.gif")            \
    X(close_24, "close_24.gif")                         \
    X(voip_241, "voip_24.gif")                          \
    X(book_24, "book_24.gif")                           \
    X(eraser_241, "eraser_24.gif")                      \
    X(keys_config_24, "keys_config_24.gif")             \
    X(keys_delete_24, "keys_delete_24.gif")             \
    X(close_161, "close_16.gif")                        \
    X(closeBW_161, "closeBW_16.gif")                    \
    X(floppy_disk_161, "floppy_disk_16.gif")            \
    X(floppy_diskBW_161, "floppy_diskBW_16.gif")        \
    X(next_161, "next_16.gif")                          \
    X(nextBW_161, "nextBW_16.gif")                      \
    X(book_help_16, "book_help_16.gif")                 \
    X(keys_delete_16, "keys_delete_16.gif")             \
    X(gear_161, "gear_16.gif")                          \
    X(copy_16, "copy_16.gif")

namespace Pictures {

enum class Id {
#define KEYLOFT_PICTURE_ID(name, file) name,
    KEYLOFT_PICTURES(KEYLOFT_PICTURE_ID)
#undef KEYLOFT_PICTURE_ID
};

// The picture, or nullptr when its file cannot be had now.
const QPixmap* Get(Id id);
QString FileName(Id id);

// The folder the files are read from; the compiled-in ":/Resources" unless a test moves it.
void SetFolder(const QString& folder);
// Tests only: empties every slot, as at program start.
void ResetForTests();

#define KEYLOFT_PICTURE_ACCESSOR(name, file) \
    inline const QPixmap* name() { return Get(Id::name); }
KEYLOFT_PICTURES(KEYLOFT_PICTURE_ACCESSOR)
#undef KEYLOFT_PICTURE_ACCESSOR

}  // namespace Pictures
