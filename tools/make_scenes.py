#!/usr/bin/env python3
"""Builds the game's content under assets/: every scene file, object template, material and mesh.

Run it from anywhere: `python3 tools/make_scenes.py` rewrites assets/scenes, assets/templates,
assets/materials, assets/meshes, assets/build.json, assets/app.json and the generated content tests
tests/content/gameplay_*.scenario.json. `--check` writes nothing and fails when a committed file
differs from what the generator makes; `--strict` also fails when a component type the content
uses is not registered in the sources (an area not built yet). Standard library only.
The sound clips are made by the kxhunt_assetgen tool (tools/assetgen.cpp), not here.

The generator is the package tools/scenegen, one module per concern; each imports the ones
before it in this order:
  common         writing files, ids, references, component records
  ui             user interface helpers (reference canvas 1280 x 720)
  meshes         meshes and materials (low-poly models from primitives)
  creatures      species, templates, dead bodies, inline placements
  rig            the player rig and the rifles
  scenes         what every scene shares: scene document, cameras, sun, services, props, terrain
  menus          splash, main menu, player selection, level selection
  levels         gameplay scenes, the level table, HUD and dialogs
  content_tests  the content tests made from the level table
  build          main: writes or checks every file
A content change touches the module of its concern.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from scenegen.build import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
