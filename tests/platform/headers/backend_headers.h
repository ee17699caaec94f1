#pragma once
// Every header of ours that a desktop backend includes beside the operating system's own: the
// seams, the simulation and standard-library backends, the dialog layer and the application.

#include "app/afx/data_exchange.h"
#include "app/afx/dialog.h"
#include "app/afx/dialog_units.h"
#include "app/afx/message_map.h"
#include "app/afx/paint_dc.h"
#include "app/afx/win_app.h"
#include "app/afx/wnd.h"
#include "app/bar_window_display.h"
#include "app/larkspur_app.h"
#include "app/larkspur_dlg.h"
#include "app/larkspur_resources.h"
#include "app/resource.h"
#include "engine/key_action.h"
#include "engine/keystroke_engine.h"
#include "platform/clock.h"
#include "platform/cp1252_text.h"
#include "platform/critical_section.h"
#include "platform/dialog_template.h"
#include "platform/dialog_toolkit.h"
#include "platform/dialog_types.h"
#include "platform/keyboard.h"
#include "platform/keys/key_table.h"
#include "platform/keys/us_layout.h"
#include "platform/platform.h"
#include "platform/reader_driver.h"
#include "platform/service_slot.h"
#include "platform/sim/bounded_log.h"
#include "platform/sim/driver_call_text.h"
#include "platform/sim/emulated_reader.h"
#include "platform/sim/key_event_text.h"
#include "platform/sim/reader_firmware.h"
#include "platform/sim/recording_keyboard.h"
#include "platform/sim/recording_status_display.h"
#include "platform/sim/scripted_toolkit.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/sim_smart_card.h"
#include "platform/sim/virtual_clock.h"
#include "platform/smart_card.h"
#include "platform/status_display.h"
#include "platform/std/steady_clock.h"
#include "platform/win_types.h"
#include "platform/window_services.h"
#include "reader/command_frames.h"
#include "reader/link_io.h"
#include "reader/link_receive.h"
#include "reader/pcsc_watch.h"
#include "reader/reader_connection.h"
#include "reader/tag_inventory.h"
#include "targeting/window_engine.h"

// The names the logic is written with, used the way it uses them.
static_assert(VK_SHIFT == 0x10 && VK_CAPITAL == 0x14 && VK_SCROLL == 0x91);
// The two key flags are separate bits and can be combined: an extended key going up is 1 | 2 = 3.
static_assert(KEYEVENTF_EXTENDEDKEY == 1 && KEYEVENTF_KEYUP == 2 && MAPVK_VK_TO_VSC == 0);
static_assert(WM_GETTEXT == 0x0D && WM_TIMER == 0x0113 && WM_COMMAND == 0x0111);
static_assert(TRUE == 1 && FALSE == 0 && IDOK == 1 && IDCANCEL == 2);
// The control's id travels in the low word and the notification code in the high word, so LOWORD
// gives back 1000 whatever the code is.
static_assert(LOWORD(MAKEWPARAM(1000, BN_CLICKED)) == 1000);
static_assert(WS_POPUP == 0x80000000 && WS_EX_APPWINDOW == 0x00040000 && ES_READONLY == 0x0800);
// Windows defines DWORD as unsigned long, which has eight bytes on 64-bit Linux, so its width
// needs a check of its own there.
static_assert(sizeof(lk::BYTE) == 1 && sizeof(lk::WORD) == 2 && sizeof(lk::DWORD) == 4);
