/*
 * Holds one complete scene as JSON text compiled into the program and hands it out through a
 * single accessor. The parts of the scene refer to each other by value: every app pinned in the
 * Dock preferences has an entry with the same bundle identifier in the list of apps, so renaming
 * or removing one means changing both places. Paths are written in two forms, percent-encoded file
 * URLs in the Dock tiles and plain paths in the app list, as with the space in System Settings.
 * The second display's frame starts at x 1512, exactly where the first one ends.
 */
#include "sim/Scene.h"

namespace velmora::sim {

namespace {

// Two displays side by side, the built-in one first with the Dock at its bottom; Finder and a dozen
// apps, some running, Terminal running without a pin; the Dock pins most of them, the Downloads
// folder and a web address.
constexpr std::string_view kDefaultSceneJson = R"json({
  "osVersion": 15,
  "accessibilityTrusted": true,
  "userName": "user",
  "dockPreferences": {
    "version": 1,
    "mod-count": 27,
    "tilesize": 48,
    "largesize": 64,
    "magnification": false,
    "autohide": false,
    "orientation": "bottom",
    "show-recents": false,
    "mru-spaces": false,
    "persistent-apps": [
      {
        "GUID": 3188421451,
        "tile-type": "file-tile",
        "tile-data": {
          "bundle-identifier": "com.apple.Safari",
          "file-label": "Safari",
          "file-type": 41,
          "file-data": {
            "_CFURLString": "file:///Applications/Safari.app/",
            "_CFURLStringType": 15
          }
        }
      },
      {
        "GUID": 1204867320,
        "tile-type": "file-tile",
        "tile-data": {
          "bundle-identifier": "com.apple.mail",
          "file-label": "Mail",
          "file-type": 41,
          "file-data": {
            "_CFURLString": "file:///System/Applications/Mail.app/",
            "_CFURLStringType": 15
          }
        }
      },
      {
        "GUID": 2749031177,
        "tile-type": "file-tile",
        "tile-data": {
          "bundle-identifier": "com.apple.iCal",
          "file-label": "Calendar",
          "file-type": 41,
          "file-data": {
            "_CFURLString": "file:///System/Applications/Calendar.app/",
            "_CFURLStringType": 15
          }
        }
      },
      {
        "GUID": 418551230,
        "tile-type": "file-tile",
        "tile-data": {
          "bundle-identifier": "com.apple.Notes",
          "file-label": "Notes",
          "file-type": 41,
          "file-data": {
            "_CFURLString": "file:///System/Applications/Notes.app/",
            "_CFURLStringType": 15
          }
        }
      },
      {
        "GUID": 3561990402,
        "tile-type": "file-tile",
        "tile-data": {
          "bundle-identifier": "com.apple.Music",
          "file-label": "Music",
          "file-type": 41,
          "file-data": {
            "_CFURLString": "file:///System/Applications/Music.app/",
            "_CFURLStringType": 15
          }
        }
      },
      {
        "GUID": 907133508,
        "tile-type": "file-tile",
        "tile-data": {
          "bundle-identifier": "com.apple.Photos",
          "file-label": "Photos",
          "file-type": 41,
          "file-data": {
            "_CFURLString": "file:///System/Applications/Photos.app/",
            "_CFURLStringType": 15
          }
        }
      },
      {
        "GUID": 2230476615,
        "tile-type": "file-tile",
        "tile-data": {
          "bundle-identifier": "com.apple.MobileSMS",
          "file-label": "Messages",
          "file-type": 41,
          "file-data": {
            "_CFURLString": "file:///System/Applications/Messages.app/",
            "_CFURLStringType": 15
          }
        }
      },
      {
        "GUID": 1678002193,
        "tile-type": "file-tile",
        "tile-data": {
          "bundle-identifier": "com.apple.Maps",
          "file-label": "Maps",
          "file-type": 41,
          "file-data": {
            "_CFURLString": "file:///System/Applications/Maps.app/",
            "_CFURLStringType": 15
          }
        }
      },
      {
        "GUID": 4011598736,
        "tile-type": "file-tile",
        "tile-data": {
          "bundle-identifier": "com.apple.systempreferences",
          "file-label": "System Settings",
          "file-type": 41,
          "file-data": {
            "_CFURLString": "file:///System/Applications/System%20Settings.app/",
            "_CFURLStringType": 15
          }
        }
      }
    ],
    "persistent-others": [
      {
        "GUID": 2917765042,
        "tile-type": "directory-tile",
        "tile-data": {
          "file-label": "Downloads",
          "file-type": 2,
          "arrangement": 2,
          "displayas": 0,
          "showas": 1,
          "preferreditemsize": -1,
          "file-data": {
            "_CFURLString": "file:///Users/user/Downloads/",
            "_CFURLStringType": 15
          }
        }
      },
      {
        "GUID": 1390214377,
        "tile-type": "url-tile",
        "tile-data": {
          "label": "Apple",
          "url": "https://www.apple.com/"
        }
      }
    ]
  },
  "apps": [
    {
      "bundleIdentifier": "com.apple.finder",
      "name": "Finder",
      "path": "/System/Library/CoreServices/Finder.app",
      "running": true
    },
    {
      "bundleIdentifier": "com.apple.Safari",
      "name": "Safari",
      "documentTypes": [
        {
          "extensions": [
            "html",
            "htm",
            "webarchive"
          ],
          "contentTypes": [
            "public.html"
          ]
        }
      ],
      "running": true
    },
    {
      "bundleIdentifier": "com.apple.mail",
      "name": "Mail",
      "path": "/System/Applications/Mail.app",
      "documentTypes": [
        {
          "extensions": [
            "eml"
          ],
          "contentTypes": [
            "com.apple.mail.email"
          ]
        }
      ],
      "running": true
    },
    {
      "bundleIdentifier": "com.apple.iCal",
      "name": "Calendar",
      "path": "/System/Applications/Calendar.app",
      "documentTypes": [
        {
          "extensions": [
            "ics"
          ],
          "contentTypes": [
            "com.apple.ical.ics"
          ]
        }
      ]
    },
    {
      "bundleIdentifier": "com.apple.Notes",
      "name": "Notes",
      "path": "/System/Applications/Notes.app",
      "running": true
    },
    {
      "bundleIdentifier": "com.apple.Music",
      "name": "Music",
      "path": "/System/Applications/Music.app",
      "documentTypes": [
        {
          "extensions": [
            "mp3",
            "m4a"
          ],
          "contentTypes": [
            "public.mp3",
            "com.apple.m4a-audio"
          ]
        }
      ]
    },
    {
      "bundleIdentifier": "com.apple.Photos",
      "name": "Photos",
      "path": "/System/Applications/Photos.app"
    },
    {
      "bundleIdentifier": "com.apple.MobileSMS",
      "name": "Messages",
      "path": "/System/Applications/Messages.app",
      "running": true
    },
    {
      "bundleIdentifier": "com.apple.Maps",
      "name": "Maps",
      "path": "/System/Applications/Maps.app"
    },
    {
      "bundleIdentifier": "com.apple.systempreferences",
      "name": "System Settings",
      "path": "/System/Applications/System Settings.app"
    },
    {
      "bundleIdentifier": "com.apple.Preview",
      "name": "Preview",
      "path": "/System/Applications/Preview.app",
      "documentTypes": [
        {
          "extensions": [
            "pdf",
            "png",
            "jpg",
            "jpeg"
          ],
          "contentTypes": [
            "com.adobe.pdf",
            "public.png",
            "public.jpeg"
          ]
        }
      ]
    },
    {
      "bundleIdentifier": "com.apple.TextEdit",
      "name": "TextEdit",
      "path": "/System/Applications/TextEdit.app",
      "documentTypes": [
        {
          "extensions": [
            "txt",
            "rtf"
          ],
          "contentTypes": [
            "public.plain-text",
            "public.rtf"
          ]
        }
      ]
    },
    {
      "bundleIdentifier": "com.apple.Terminal",
      "name": "Terminal",
      "path": "/System/Applications/Utilities/Terminal.app",
      "documentTypes": [
        {
          "extensions": [
            "command",
            "sh"
          ],
          "contentTypes": [
            "com.apple.terminal.shell-script"
          ]
        }
      ],
      "running": true
    }
  ],
  "displays": [
    {
      "name": "Built-in Retina Display",
      "frame": [
        0,
        0,
        1512,
        982
      ],
      "visibleFrame": [
        0,
        62,
        1512,
        887
      ],
      "uuid": "37D8832A-2D66-02CA-B9F7-8F30A301B230",
      "scale": 2
    },
    {
      "name": "External Display",
      "frame": [
        1512,
        0,
        2560,
        1440
      ],
      "visibleFrame": [
        1512,
        0,
        2560,
        1415
      ],
      "uuid": "9E6C1A4B-5F3D-4C2A-8B7E-2D1F0A9C6E31",
      "scale": 1
    }
  ],
  "files": [
    "/Users/user/Documents/Notes.txt",
    "/Users/user/Documents/Projects/",
    "/Users/user/Downloads/Report.pdf"
  ]
}
)json";

}  // namespace

// Returns a view of the literal itself, without copying or parsing. The text has static storage,
// so the view stays valid for the whole run and callers need not keep anything alive. The compiler
// sees only a string, so a missing comma or bracket in the scene still builds and shows up only
// when something parses it. When display numbers change, each visible frame has to stay inside its
// frame: the built-in display's runs from y 62 to 62 + 887 = 949 of 982, which leaves 62 points
// for the Dock below and 33 above.
std::string_view defaultSceneJson() {
  return kDefaultSceneJson;
}

}  // namespace velmora::sim
