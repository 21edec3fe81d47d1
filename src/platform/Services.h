#pragma once

#include "platform/Accessibility.h"
#include "platform/Alerts.h"
#include "platform/Application.h"
#include "platform/Dispatch.h"
#include "platform/Files.h"
#include "platform/LaunchServices.h"
#include "platform/MainBundle.h"
#include "platform/Menus.h"
#include "platform/Notifications.h"
#include "platform/Pasteboard.h"
#include "platform/Preferences.h"
#include "platform/Process.h"
#include "platform/ScreenCapture.h"
#include "platform/Screens.h"
#include "platform/ServiceManagement.h"
#include "platform/StatusBar.h"
#include "platform/UserDefaults.h"
#include "platform/WindowList.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

namespace velmora::platform {

// Every port the program uses, handed explicitly to whatever needs them. The platform backend (the
// simulated Mac here) owns the implementations; this only refers to them.
struct Services {
  Dispatch& dispatch;
  Preferences& preferences;
  Files& files;
  Process& process;
  Workspace& workspace;
  Notifications& notifications;
  Accessibility& accessibility;
  LaunchServices& launchServices;
  // NSPasteboard(name: .drag): the pasteboard every drag carries its items on.
  Pasteboard& dragPasteboard;
  Screens& screens;
  WindowList& windowList;
  WindowServer& windowServer;
  // The application side: the application object, its bundle and settings, alerts, status items and
  // menus.
  Application& application;
  MainBundle& mainBundle;
  UserDefaults& userDefaults;
  Alerts& alerts;
  StatusBar& statusBar;
  Menus& menus;
  // The application's own login item.
  ServiceManagement& serviceManagement;
  // Screenshots of single windows (the Dock's, for its artwork).
  ScreenCapture& screenCapture;
};

}  // namespace velmora::platform
