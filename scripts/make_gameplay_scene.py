#!/usr/bin/env python3
"""Writes content/scenes/GamePlay.json, the in-level scene, from the readable
description below. The JSON file is what the game reads; edit this script and
run it again (python3 scripts/make_gameplay_scene.py) rather than editing the
JSON by hand.

The house is one floor at y = 0 (x east, z north, y up), drawn below in
metres and written in game units of 0.2 m (to_units, the last step): the
scale at which the game's fixed numbers hold, a person about nine units tall
(docs/scene-format.md lists the characters' sizes). Rooms and their extents,
in metres:

    Cellar       x -4..4    z 16..24   (end of the corridor)
    Jail         x -10..-2  z 8..16    Corridor x -2..2 z 4..16    Bedroom x 2..10 z 8..16
    LivingRoom   x -12..-4  z -4..4    Hall     x -4..4 z -4..4    Kitchen x 4..12 z -4..4
    Nursery      x -12..-4  z -12..-4  Study    x -4..4 z -12..-4  DiningRoom x 4..12 z -12..-4

Doorways join neighbouring rooms (listed under Environment/Doorways). Level
content lives under Levels/LevelN at world positions (the LevelN objects sit
at the origin).
"""

import json
import pathlib
import sys

SCENE_PATH = pathlib.Path(__file__).resolve().parent.parent / "content" / "scenes" / "GamePlay.json"

# --- the scale ---------------------------------------------------------------------
# The game measures in units of 0.2 m: the enemy's eye 7.51 above its feet,
# a sighting within 2.5 an attack, a waypoint within 10 reached, the gaze 15
# long, the death camera aiming 8 above its target. Lengths below are metres,
# multiplied by UNITS_PER_METRE as the scene is written; the characters,
# whose sizes those numbers are measured against, are given in units.
UNITS_PER_METRE = 5


def units(n):
    """A length of n game units, in the metres this script is written in."""
    return n / UNITS_PER_METRE


PLAYER_RADIUS, PLAYER_HEIGHT, PLAYER_EYE = units(1.0), units(9), units(8)  # origin at the feet
ENEMY_RADIUS, ENEMY_HEIGHT = units(1.0), units(8.5)  # the eye (7.51) and its aim point (8) in the head
GRAVITY = -9.81  # m/s²
# The navigation bake, for the enemy's agent: its walkable area keeps the
# agent's radius from the walls and has its height of headroom. Lengths in
# metres; the slope in degrees; the region and error sizes in cells.
NAVIGATION = {"cellSize": 0.1, "cellHeight": 0.01, "agentHeight": ENEMY_HEIGHT, "agentRadius": ENEMY_RADIUS,
              "agentMaxClimb": 0.4, "agentMaxSlope": 45, "edgeMaxLength": 12}
NAVIGATION_LENGTHS = ("cellSize", "cellHeight", "agentHeight", "agentRadius", "agentMaxClimb", "edgeMaxLength")

# --- building blocks ---------------------------------------------------------------


def obj(name, *, active=True, tag=None, layer=None, pos=None, rot=None, components=(), children=()):
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if not active:
        o["active"] = False
    if pos is not None:
        o["position"] = list(pos)
    if rot is not None:
        o["rotation"] = list(rot)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(cls, enabled=None, **fields):
    c = {"class": cls}
    if enabled is not None:
        c["enabled"] = enabled
    if fields:
        c["fields"] = fields
    return c


def bind(target, component, operation, arg=None):
    b = {"target": target, "component": component, "operation": operation}
    if arg is not None:
        b["arg"] = arg
    return b


def button(name, on_click=(), *, active=True, pos=None, sprite=None):
    return obj(name, active=active, pos=pos,
               components=[comp("Image", sprite=sprite or "ui/button_" + name.lower()),
                           comp("Button", onClick=list(on_click))])


def image(name, sprite, *, active=True, children=()):
    return obj(name, active=active, components=[comp("Image", sprite=sprite)], children=children)


def panel_title(text):
    return obj("Title", components=[comp("Text", text=text)])


def animator(**parameters):
    return comp("Animator", parameters=parameters)


def clip(name, length):
    return {"name": name, "length": length}


GM = "GameManager"  # the object carrying GameManager
HUD = "HUD"         # the object carrying UIManager and Objectives

# --- the house ---------------------------------------------------------------------

ROOMS = {
    "Hall": (0, 0), "Kitchen": (8, 0), "LivingRoom": (-8, 0), "Corridor": (0, 10),
    "Bedroom": (6, 12), "Jail": (-6, 12), "Cellar": (0, 20), "Study": (0, -8),
    "DiningRoom": (8, -8), "Nursery": (-8, -8),
}
DOORWAYS = {
    "Hall-Kitchen": (4, 0), "Hall-LivingRoom": (-4, 0), "Hall-Corridor": (0, 4), "Hall-Study": (0, -4),
    "Corridor-Bedroom": (2, 12), "Corridor-Jail": (-2, 12), "Corridor-Cellar": (0, 16),
    "Kitchen-DiningRoom": (8, -4), "Study-DiningRoom": (4, -8), "Study-Nursery": (-4, -8),
    "LivingRoom-Nursery": (-8, -4),
}

# --- floors: what the navigation mesh is baked from (haunted bake GamePlay) ------------

ROOM_SIZES = {"Corridor": (4, 12), "Hall": (8, 8)}  # (x, z) extents; every other room is 8 x 8


def room_floor(name):
    """A solid slab 0.2 thick whose top is the room's floor at y = 0."""
    sx, sz = ROOM_SIZES.get(name, (8, 8))
    return comp("BoxCollider", center=[0, -0.1, 0], size=[sx, 0.2, sz])


environment = obj("Environment", active=False, children=[
    obj("Rooms", children=[obj(name, pos=(x, 0, z), components=[room_floor(name)]) for name, (x, z) in ROOMS.items()]),
    obj("Doorways", children=[obj(name, pos=(x, 0, z)) for name, (x, z) in DOORWAYS.items()]),
])

# --- the ten levels ----------------------------------------------------------------


def pickup(name, pos):
    return obj(name, tag="pickUps", pos=pos, components=[comp("keys")])


levels = obj("Levels", children=[
    # 0, Hall: the cat eats at its food spot; it runs off toward the corridor
    # door, near enough to get there in the 2 s before the win.
    obj("Level0", active=False, children=[
        obj("CatFood", pos=(3, 0, 3)),
        obj("CatGoal", pos=(0, 0, 3)),
    ]),
    # 1, Kitchen: a key on the counter, the locked back door.
    obj("Level1", active=False, children=[
        pickup("KitchenKey", (11, 0.9, 3)),
        obj("BackDoor", tag="Door", pos=(12, 0, -1), components=[comp("Door"), animator(doorOpened=False)]),
    ]),
    # 2, Bedroom: the book in the study, handed in beside the sleeping enemy.
    obj("Level2", active=False, children=[
        pickup("Book", (-3, 1.0, -11)),
        obj("DropZone", pos=(7, 0, 11.5)),
    ]),
    # 3, Living room: throw the book into the fireplace; the fire and the escape door appear.
    obj("Level3", active=False, children=[
        obj("Fire", active=False, pos=(-11.5, 0.4, 0)),
        obj("EscapeDoor", active=False, tag="LeftDoor", pos=(-12, 0, -2.5),
            components=[comp("keys"), animator(left=False)]),
        obj("Fireplace", pos=(-11.5, 0, 0)),
        obj("Hazards", pos=(0, 0, 10)),
    ]),
    # 4, Jail: the key in the study, the jail door on the corridor.
    obj("Level4", active=False, children=[
        pickup("JailKey", (3, 0.9, -11)),
        obj("JailDoor", tag="JailDoor", pos=(-2, 0, 12), components=[comp("Door"), animator(jailRoomDoor=False)]),
    ]),
    # 5, Dining room: seven skulls into the bin.
    obj("Level5", active=False, children=[
        # The marker comes on with the first pick.
        obj("Bin", pos=(11, 0, -11), children=[obj("DropMarker", active=False, pos=(0, 1, 0))]),
        *[obj("Skull%d" % i, tag="Props", pos=pos, components=[comp("Props")])
          for i, pos in enumerate([(5, 0.8, -5), (6, 0.8, -9), (7, 0.8, -11), (9, 0.8, -6),
                                   (10, 0.8, -8), (5, 0.1, -11), (11, 0.1, -5)])],
    ]),
    # 6, Nursery (spray in the kitchen): five dolls; the ventriloquist doll speaks.
    obj("Level6", active=False, children=[
        pickup("Spray", (11, 0.9, -3)),
        obj("VentriloquistDoll", pos=(-11, 0.5, -11)),
    ]),
    # 7, Nursery: five dolls, the follower ghost, the secret note.
    obj("Level7", active=False, children=[
        obj("SecretNote", pos=(-5, 1.0, -11)),
        obj("FollowerGhost", pos=(-8, 1.0, -6)),
    ]),
    # 8, Study: the treasure box (child 2 is where the camera turns) and ordinary boxes.
    obj("Level8", active=False, children=[
        obj("TreasureBox", tag="BOX", pos=(0, 0, -11.5), components=[animator(openBox=False)], children=[
            obj("Lid", pos=(0, 0.5, 0)),
            obj("Inside", pos=(0, 0.3, 0)),
            obj("LookPoint", pos=(0, 0.6, 0.4)),
        ]),
        obj("Boxes", children=[
            obj("Box0", tag="BOX", pos=(-3, 0, -5), components=[animator(BoxOpen="trigger")]),
            obj("Box1", tag="BOX", pos=(3, 0, -5), components=[animator(BoxOpen="trigger")]),
        ]),
    ]),
    # 9, Cellar: the hammer fight; two launchers set in the far wall.
    obj("Level9", active=False, children=[
        obj("ArenaCentre", pos=(0, 0, 20)),
        obj("LauncherLeft", pos=(-3, 1.5, 24)),
        obj("LauncherRight", pos=(3, 1.5, 24)),
    ]),
])

# Player start per level: position (the feet, on the floor) and heading.
PLAYER_SPAWNS = [
    ((0, 0, -3), 27),     # 0 hall, facing the cat food (the gaze meets the hall's north wall)
    ((-2, 0, 0), 90),     # 1 hall, facing the kitchen
    ((0, 0, 6), 170),     # 2 corridor, facing the hall (the gaze meets its south wall, by the study door)
    ((0, 0, 15), 190),    # 3 corridor by the cellar, facing the hazards
    ((1, 0, 2), 200),     # 4 hall, facing the study
    ((8, 0, 2), 170),     # 5 kitchen, facing the dining room
    ((-6, 0, 2), 120),    # 6 living room
    ((2, 0, -6), 270),    # 7 study, facing the nursery
    ((-1, 0, 8), 160),    # 8 corridor, facing the study
    ((0, 0, 8), 0),       # 9 corridor, facing the cellar, beyond the skulls' reach
]
player_spawns = obj("PlayerSpawnPoints", children=[
    obj("Spawn%d" % i, pos=pos, rot=(0, heading, 0)) for i, (pos, heading) in enumerate(PLAYER_SPAWNS)])

# Enemy per level: an entry whose children are its waypoints (child 0: the spawn).
ENEMY_ROUTES = [
    [(0, 0, 22), (-3, 0, 19)],                         # 0 no enemy in play: rests in the cellar
    [(8, 0, -10), (10, 0, -6), (8, 0, 2), (6, 0, -6)],  # 1 dining room and kitchen
    [(8, 0, 13), (4, 0, 10), (0, 0, 10)],              # 2 asleep on the bedroom floor
    [(-7, 0, 13), (-4, 0, 10), (-8, 0, 2)],            # 3 jail and living room
    [(-1, 0, 14), (1, 0, 7), (5, 0, 13)],              # 4 corridor
    [(5, 0, -11), (11, 0, -5), (0, 0, -8)],            # 5 dining room and study
    [(2, 0, 22), (-2, 0, 22)],                         # 6 switched off at the handover
    [(-10, 0, 2), (-8, 0, -10), (-2, 0, -10)],         # 7 living room, nursery, study
    [(3, 0, -10), (-3, 0, -6), (0, 0, 0)],             # 8 study and hall
    [(0, 0, 23), (-3, 0, 19), (3, 0, 19)],             # 9 cellar
]
enemy_spawns = obj("EnemySpawnPoints", children=[
    obj("Level%d" % i, children=[obj("Waypoint%d" % k, pos=p) for k, p in enumerate(route)])
    for i, route in enumerate(ENEMY_ROUTES)])

# Opening fly-through per level: points, what the camera faces, seconds.
CAMERA_PATHS = [
    ([(-3.5, 2.5, -3.5), (3.5, 2.5, -3.5), (3.5, 2.0, 1.5)], (3, 0, 3), 6),
    ([(4.5, 2.2, 2), (7, 2.2, 2), (10, 2.0, 0)], (11, 0.9, 3), 6),
    ([(0, 2.2, 12), (3, 2.2, 12), (5, 2.0, 10)], (7, 0.5, 11.5), 6),
    ([(0, 2.2, 15), (0, 2.2, 6), (-6, 2.2, 1)], (-11.5, 0.5, 0), 8),
    ([(1, 2.2, 6), (1, 2.2, 11), (0, 2.0, 13)], (-2, 1, 12), 6),
    ([(5, 2.4, -5), (11, 2.4, -5), (11, 2.0, -9)], (11, 0, -11), 6),
    ([(-5, 2.2, -5), (-10, 2.2, -5), (-10, 2.0, -9)], (-11, 0.5, -11), 6),
    ([(-5, 2.2, -11), (-11, 2.2, -11), (-11, 2.2, -5)], (-8, 0.5, -8), 6),
    ([(3, 2.2, -5), (-3, 2.2, -5), (0, 2.0, -9)], (0, 0.5, -11.5), 6),
    ([(0, 2.5, 17), (-3, 2.5, 21), (0, 2.5, 23)], (0, 1, 20), 6),
]
camera_paths = obj("CameraPath", children=[
    obj("Path%d" % i, active=False, components=[
        comp("CameraPathAnimator", camera="PathCamera", points=[list(p) for p in points], lookAt=list(look),
             duration=duration, events=[])])
    for i, (points, look, duration) in enumerate(CAMERA_PATHS)])

# --- the player, the enemy, the hands --------------------------------------------

hands = obj("Hands", pos=(0.3, -0.3, 0.5), children=[
    obj("EmptyHands", active=False),
    obj("SprayCan", active=False, components=[animator(spray=False)], children=[
        obj("Can"), obj("Nozzle", pos=(0, 0.12, 0)), obj("SprayEffect", active=False, pos=(0, 0.15, 0.1))]),
    obj("Book", active=False, components=[animator(destroy=False)]),
    obj("JailKeyModel", active=False),
    obj("SkullModel", active=False),
    obj("BoxKeyModel", active=False),
    obj("Hammer", active=False, components=[animator(hammerHit=False)]),
])
HAND = "Player/MainCamera/Hands/"
HAND_OBJECTS = [HAND + n for n in ("EmptyHands", "SprayCan", "Book", "Book", "JailKeyModel", "SkullModel",
                                   "SprayCan", "SprayCan", "BoxKeyModel", "Hammer")]

player = obj("Player", active=False, tag="Player", pos=PLAYER_SPAWNS[0][0], children=[
    obj("MainCamera", pos=(0, PLAYER_EYE, 0), components=[comp("Camera")], children=[
        hands,
        obj("GuideArrow", pos=(0, 0.35, 1.2), components=[comp("Look_At_Target", levels="Levels")]),
    ]),
    obj("Head", pos=(0, PLAYER_EYE, 0)),
])

butcher = obj("Butcher", active=False, tag="Enemy", pos=(0, 0, 22), rot=(0, 180, 0), components=[
    comp("Animator",
         parameters={"Investigate": False, "attack": False, "sleep": False, "ready": False,
                     "ReadyToAttack": False, "Die": "trigger"},
         layerWeights=[1, 0, 0]),
    comp("EnemySightNew", butcherSpawnPoints=["EnemySpawnPoints/Level%d" % i for i in range(10)]),
])

DOLL_SPOTS = [(-5, 0, -5), (-11, 0, -5), (-11, 0, -11), (-5, 0, -11), (-8, 0, -8)]
dolls = obj("AIDolls", children=[
    obj("Doll%d" % i, active=False, tag="Enemy", pos=p,
        components=[animator(Die="trigger"), comp("EnemySightNew")])
    for i, p in enumerate(DOLL_SPOTS)])

# --- the HUD -----------------------------------------------------------------------

STORY_SLIDES = 3


def slide(i):
    here = HUD + "/StorySlides/Slide%d" % i
    pager = []
    if i > 0:
        prev = HUD + "/StorySlides/Slide%d" % (i - 1)
        pager.append(button("Back", [bind(HUD, "UIManager", "PopDown", here), bind(HUD, "UIManager", "PopUp", prev)]))
    if i < STORY_SLIDES - 1:
        nxt = HUD + "/StorySlides/Slide%d" % (i + 1)
        pager.append(button("Next", [bind(HUD, "UIManager", "PopDown", here), bind(HUD, "UIManager", "PopUp", nxt)]))
    return image("Slide%d" % i, "story/slide%d" % i, active=i == 0, children=pager)


story = obj("StorySlides", active=False, components=[
    comp("soryTeller", nextBtn=HUD + "/StorySlides/Slide0/Next", backBtn=HUD + "/StorySlides/Slide1/Back",
         Continue=HUD + "/StorySlides/Continue",
         images=[HUD + "/StorySlides/Slide%d" % i for i in range(STORY_SLIDES)], imageIndex=0)],
    children=[*[slide(i) for i in range(STORY_SLIDES)],
              button("Continue", [bind(HUD + "/StorySlides", "soryTeller", "continueBtn")])])


def main_menu_button():
    return button("MainMenu", [bind(GM, "GameManager", "MainMenu")])


def freeze(panel):
    """Hides the controls and freezes time through the panel's stopTime."""
    return [bind(panel, "stopTime", "stopControls"), bind(panel, "stopTime", "stopPanelTime")]


controls = obj("Controls", children=[
    obj("TouchField", components=[comp("Image", sprite="ui/touch_field", color=[1, 1, 1, 0])]),
    image("Joystick", "ui/joystick", children=[image("Knob", "ui/joystick_knob")]),
    obj("ButtonBar", components=[animator(pick=False, open=False, throw=False, spray=False, attack=False)],
        children=[button(n, active=False) for n in ("Pick", "Open", "Throw", "Spray", "Attack")]),
])

hud = obj(HUD, components=[
    comp("UIManager",
         GameOverPanel=HUD + "/GameOverPanel", winPanel=HUD + "/WinPanel", pausePanel=HUD + "/PausePanel",
         objectives=HUD + "/ObjectivesPanel", skip=HUD + "/SkipLevelPanel/Skip", ok=HUD + "/ObjectivesPanel/OK",
         positionsPanel=None, playersPositionsPanel=None,
         skipLvlPanel=HUD + "/SkipLevelPanel", skipBtn=HUD + "/SkipButton", pointer=HUD + "/Pointer",
         pauseBtn=HUD + "/PauseButton", controls=HUD + "/Controls",
         pickBtn=HUD + "/Controls/ButtonBar/Pick", playerhands="Player/MainCamera/Hands",
         openBtn=HUD + "/Controls/ButtonBar/Open", throwBtn=HUD + "/Controls/ButtonBar/Throw",
         sprayBtn=HUD + "/Controls/ButtonBar/Spray", dropObject=None, radar=None,
         attackBtn=HUD + "/Controls/ButtonBar/Attack", damageImages=HUD + "/DamageImages",
         beforeblood=HUD + "/BeforeBlood", pathCamera="PathCamera"),
    comp("Objectives", enabled=False, objectivesText=HUD + "/ObjectivesPanel/ObjectiveText"),
], children=[
    controls,
    image("Pointer", "ui/pointer", active=False),
    button("PauseButton", [bind(GM, "GameManager", "pauseGame"), *freeze(HUD + "/PausePanel")], active=False),
    button("SkipButton", [bind(HUD, "UIManager", "skipPanelOn"), *freeze(HUD + "/SkipLevelPanel")], active=False),
    # Bulb 0 is shown inside an information zone, bulb 1 outside: lit, then out.
    obj("InfoLine", components=[comp("Text", text="")], children=[
        image("Bulb0", "ui/bulb_on"), image("Bulb1", "ui/bulb_off")]),
    obj("Timer", active=False, children=[obj("Countdown", components=[comp("Text", text="")])]),
    obj("ObjectivesPanel", active=False, components=[comp("Image", sprite="ui/panel")], children=[
        obj("ObjectiveText", components=[comp("Text", text="")]),
        # Hidden until the opening's objective lines bring it up.
        button("OK", [bind(HUD, "UIManager", "onCloseObjectives")], active=False),
    ]),
    # Each panel says what it is in a title after its buttons (the win panel's child 0 stays its buttons).
    image("WinPanel", "ui/win_panel", active=False, children=[
        obj("Buttons", children=[button("Next", [bind(GM, "GameManager", "nextLevel")]), main_menu_button()]),
        panel_title("Level Complete"),
    ]),
    image("GameOverPanel", "ui/game_over_panel", active=False, children=[
        button("Restart", [bind(HUD, "UIManager", "Restart")]), main_menu_button(), panel_title("Game Over"),
    ]),
    obj("PausePanel", active=False, components=[comp("Image", sprite="ui/pause_panel"), comp("stopTime")], children=[
        button("Resume", [bind(GM, "GameManager", "resumeGame")]), main_menu_button(), panel_title("Paused"),
    ]),
    obj("SkipLevelPanel", active=False, components=[comp("Image", sprite="ui/skip_panel"), comp("stopTime")],
        children=[button("Skip", [bind(HUD, "UIManager", "skipLevel")]),
                  button("DontSkip", [bind(HUD, "UIManager", "dontSkip")]), panel_title("Skip this level?")]),
    obj("DamageImages", active=False,
        children=[image("Damage%d" % i, "ui/damage%d" % i, active=False) for i in range(4)]),
    image("BeforeBlood", "ui/blood", active=False),
    story,
    obj("Fade", components=[animator(FadeOut="trigger"), comp("LevelChanger", anim=HUD + "/Fade")]),
    image("Loading", "ui/loading", active=False, children=[image("Spinner", "ui/spinner")]),
])

# --- the flow buttons of the game manager ------------------------------------------
# `skip` and `doubleCash` of GameManager are each pressed through a button of the
# scene: skipping the opening sits on the objectives panel, the reward on the win
# panel after its next-level and main-menu buttons (the next-level button stays
# child 0, which level 9 hides).


def child_named(parent, name):
    return next(c for c in parent["children"] if c["name"] == name)


def add_flow_buttons(hud_object):
    child_named(hud_object, "ObjectivesPanel")["children"].append(
        button("Skip", [bind(GM, "GameManager", "skip")]))
    child_named(child_named(hud_object, "WinPanel"), "Buttons")["children"].append(
        button("DoubleCash", [bind(GM, "GameManager", "doubleCash")]))


add_flow_buttons(hud)

# --- the game manager --------------------------------------------------------------

INFORMATION = [
    "Something small is moving in the hall. Follow the paw prints.",
    "The back door is locked. Keys are kept in the kitchen.",
    "He is asleep. Every step on the old boards can wake him.",
    "Fire cleanses. The fireplace is in the living room.",
    "The jail key hangs somewhere in the study.",
    "Seven skulls belong in the bin. Count them as you go.",
    "The dolls fear the spray. The can is in the kitchen.",
    "The dolls are back, and someone keeps a diary about them.",
    "The treasure box in the study holds what you need.",
    "The hammer is your only way out. Mind what is thrown at you.",
]

game_manager = obj(GM, components=[comp(
    "GameManager",
    Levels="Levels", player="Player", butcher="Butcher", mainCamera="Player/MainCamera",
    wave=None, cameraPath="CameraPath", UIManag=HUD, population=None,
    playerspawnpoint="PlayerSpawnPoints", pauseBtn=HUD + "/PauseButton", playerRagdoll="PlayerRagdoll",
    dummyplayer=None, playerSpawnPoints="PlayerSpawnPoints", AICompanion=None,
    HandObjects=HAND_OBJECTS, setTarget="Player/MainCamera/GuideArrow", story=HUD + "/StorySlides",
    jailDOOR="Levels/Level4/JailDoor", AICompanionSpawnPoints=[], arrow="Player/MainCamera/GuideArrow",
    deadCamera="Butcher/DeathCamera",
    horrorsounds=[clip("horror/silence", 0.5), clip("horror/door_creak", 2.4), clip("horror/whisper", 3.1),
                  clip("horror/footsteps", 4.0), clip("horror/scream", 1.8), clip("horror/chains", 2.7)],
    horrorSoundsPlay="AmbientSounds", mytimer=HUD + "/Timer", head="Player/Head",
    kitchenProps=None, pointParticle=None, buttonsAnimator=HUD + "/Controls/ButtonBar", CameraPath="CameraPath",
    AIDolls="AIDolls", mysteryBox="Levels/Level8/TreasureBox", hideParticles="HideParticles",
    loading=HUD + "/Loading", infoText=HUD + "/InfoLine", bulb=[HUD + "/InfoLine/Bulb0", HUD + "/InfoLine/Bulb1"],
    sentence=INFORMATION, environment="Environment")])

# --- guidance: objective lines, information zones, the countdown, the secret note ---------
# Kept in one place and applied to the objects built above, so that the level
# and HUD tables stay as they are.

# The objectives panel's opening line per level (NewObjectives.sentence).
OPENING_LINES = [
    "Find the cat. Follow the paw prints.",
    "Find the key and get out through the kitchen's back door.",
    "Take his book to the bedroom while he sleeps. You have little time.",
    "Burn the book in the fireplace and escape.",
    "Find the jail key and open the jail door.",
    "Put seven skulls in the bin.",
    "Find the spray and destroy the dolls.",
    "Destroy the dolls, or find out what they are.",
    "Open the treasure box in the study.",
    "Defeat him with the hammer.",
]

# Fixed objective lines called by each opening fly-through: (seconds into the path, operation).
# Most of them bring up the OK button, which stays hidden until one does; a
# path ends on the level's task, so that is the line left when OK is pressed.
OPENING_CALLS = [
    [],
    [(3.0, "objectives1")],
    [(2.0, "objectives3to1"), (4.5, "objectives3")],
    [(3.0, "objectives4to1"), (6.0, "objectives4")],
    [(2.0, "objectives1")],
    [(3.0, "objectives5")],
    [(3.0, "objectives6")],
    [(2.0, "objectives7"), (4.5, "objectives2")],
    [(3.0, "objectives9")],
    [(4.0, "objectives9to1")],
]

SECRET_LINE = "Her diary, last page: the dolls were children of this house once. Give them rest."

# Where each level's information zone sits: around the player's start, so the
# line is typed as play begins.
ZONE_SIZE = (3, 2.5, 3)


def information_zone(name, pos, on_enter=(), on_exit=()):
    """A trigger volume that types the level's information line while the player is inside."""
    return obj(name, layer="IgnoreRaycast", pos=pos, components=[
        comp("PlayerEvents", OnEnterEvent=list(on_enter), OnExitEvent=list(on_exit)),
        comp("BoxCollider", isTrigger=True, size=list(ZONE_SIZE)),
    ])


def footprints():
    """Level 0's paw prints from the player's start to the cat's food, with waves running along them."""
    start, end, count = (0.0, -1.5), (2.6, 2.4), 12
    prints = []
    for i in range(count):
        t = i / (count - 1)
        x, z = start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t
        side = 0.12 if i % 2 == 0 else -0.12
        prints.append(obj("Print%d" % i, pos=(round(x + side, 3), 0.01, round(z, 3)), rot=(90, 34, 0),
                          components=[comp("SpriteRenderer", sprite="decals/paw_print", color=[1, 1, 1, 1])]))
    return obj("Footprints", components=[comp("Trail", MainColor=[1, 1, 1, 1], Alpha=[1, 1, 1, 0.15],
                                               Speed=0.25, NextRound=4)], children=prints)


def add_guidance():
    level_objects = levels["children"]
    for i, level in enumerate(level_objects):
        # Appended last: the arrow aims at child 0 and the pick-ups at child 1.
        spawn = PLAYER_SPAWNS[i][0]
        level.setdefault("children", []).append(information_zone("InfoZone", (spawn[0], 1.25, spawn[2])))
    level_objects[0]["children"] += [information_zone("CatZone", (3, 1.25, 3)), footprints()]
    note = next(c for c in level_objects[7]["children"] if c["name"] == "SecretNote")
    note["active"] = False
    note["components"] = [comp("DollSecrets", objectivesText=HUD + "/SecretNote", sentence=[SECRET_LINE])]
    level_objects[7]["children"].append(information_zone(
        "DiaryZone", (-5.5, 1.25, -10.5), on_enter=[bind(HUD, "UIManager", "PopUp", "Levels/Level7/SecretNote")]))

    for path, calls in zip(camera_paths["children"], OPENING_CALLS):
        path["components"][0]["fields"]["events"] = [
            {"time": t, "call": [bind(HUD + "/ObjectivesPanel", "NewObjectives", op)]} for t, op in calls]
    # No fixed line fits the cat: leaving level 0's story brings the OK button up.
    story_continue = child_named(story, "Continue")
    next(c for c in story_continue["components"] if c["class"] == "Button")["fields"]["onClick"].append(
        bind(HUD, "UIManager", "PopUp", HUD + "/ObjectivesPanel/OK"))

    for child in hud["children"]:
        if child["name"] == "ObjectivesPanel":
            child["components"].append(comp("NewObjectives", objectivesText=HUD + "/ObjectivesPanel/ObjectiveText",
                                            sentence=OPENING_LINES))
        if child["name"] == "Timer":
            # The countdown's text sits on the timer's own object, where the timer finds it.
            child.pop("children", None)
            child["components"] = [comp("Text", text=""), comp("MyTimer")]
    hud["children"].append(obj("SecretNote", components=[comp("Text", text="")]))


add_guidance()
# --- physics: the house's walls, doorways and the colliders of what is in it -----------
# Walls run along every room edge that does not face the same room, with a gap
# for each doorway; the doorways hold trigger volumes on "IgnoreRaycast" (they
# must not stop the gaze or the enemy's sight). Things the gaze or the spray
# must meet get solid colliders; spots that react to who walks in get triggers.

WALL_HEIGHT = 3.0
WALL_THICKNESS = 0.2
DOORWAY_WIDTH = 2  # metres: the gap, in whole grid cells
ROOM_EXTENTS = {  # x0, x1, z0, z1
    "Cellar": (-4, 4, 16, 24), "Jail": (-10, -2, 8, 16), "Corridor": (-2, 2, 4, 16), "Bedroom": (2, 10, 8, 16),
    "LivingRoom": (-12, -4, -4, 4), "Hall": (-4, 4, -4, 4), "Kitchen": (4, 12, -4, 4),
    "Nursery": (-12, -4, -12, -4), "Study": (-4, 4, -12, -4), "DiningRoom": (4, 12, -12, -4),
}


def room_at(x, z):
    """The room holding the point (x, z), or None."""
    for name, (x0, x1, z0, z1) in ROOM_EXTENTS.items():
        if x0 < x < x1 and z0 < z < z1:
            return name
    return None


def in_doorway(axis, line, start):
    """Whether the unit wall edge on `line` (x = line for axis "x", z = line for
    "z") from `start` to start + 1 lies in a doorway gap."""
    half = DOORWAY_WIDTH / 2
    for dx, dz in DOORWAYS.values():
        fixed, along = (dx, dz) if axis == "x" else (dz, dx)
        if fixed == line and along - half <= start < along + half:
            return True
    return False


def wall_segments():
    """(axis, line, start, end) of every wall, unit edges merged along their line."""
    edges = set()
    for name, (x0, x1, z0, z1) in ROOM_EXTENTS.items():
        for z in range(z0, z1):  # west and east sides: lines of constant x
            for x, outside in ((x0, x0 - 0.5), (x1, x1 + 0.5)):
                if room_at(outside, z + 0.5) != name and not in_doorway("x", x, z):
                    edges.add(("x", x, z))
        for x in range(x0, x1):  # south and north sides: lines of constant z
            for z, outside in ((z0, z0 - 0.5), (z1, z1 + 0.5)):
                if room_at(x + 0.5, outside) != name and not in_doorway("z", z, x):
                    edges.add(("z", z, x))
    segments = []
    for axis, line, start in sorted(edges):
        if segments and segments[-1][:2] == (axis, line) and segments[-1][3] == start:
            segments[-1] = (axis, line, segments[-1][2], start + 1)
        else:
            segments.append((axis, line, start, start + 1))
    return segments


def house_walls():
    walls = []
    for i, (axis, line, start, end) in enumerate(wall_segments()):
        middle, length = (start + end) / 2, end - start
        pos = (line, WALL_HEIGHT / 2, middle) if axis == "x" else (middle, WALL_HEIGHT / 2, line)
        size = [WALL_THICKNESS, WALL_HEIGHT, length] if axis == "x" else [length, WALL_HEIGHT, WALL_THICKNESS]
        walls.append(obj("Wall%d" % i, pos=pos, components=[comp("BoxCollider", size=size)]))
    return obj("Walls", children=walls)


def doorway_trigger(x, z):
    """The volume of a doorway, across the wall it opens."""
    across_x = room_at(x - 0.5, z) != room_at(x + 0.5, z)
    size = [0.6, 2.2, DOORWAY_WIDTH] if across_x else [DOORWAY_WIDTH, 2.2, 0.6]
    return comp("BoxCollider", isTrigger=True, center=[0, 1.1, 0], size=size)


def find(tree, path):
    """The object at a slash-separated path below `tree`."""
    for name in path.split("/"):
        tree = next(c for c in tree["children"] if c["name"] == name)
    return tree


def add_physics(o, *components, layer=None):
    """Adds colliders and bodies to an object unless content gave it its own."""
    have = {c["class"] for c in o.get("components", [])}
    if any(c.endswith("Collider") or c == "Rigidbody" for c in have):
        return
    o.setdefault("components", []).extend(components)
    if layer is not None:
        o["layer"] = layer


def physics_content():
    # Floors: a slab 0.2 thick whose top is y = 0, unless the room has its own.
    for room in find(environment, "Rooms")["children"]:
        x0, x1, z0, z1 = ROOM_EXTENTS[room["name"]]
        add_physics(room, comp("BoxCollider", center=[0, -0.1, 0], size=[x1 - x0, 0.2, z1 - z0]))
    environment["children"].append(house_walls())
    # Furniture: a cupboard taller than the player (it hides one who stands
    # behind it from the enemy's eye) in the jail's corner, off the line of
    # its doorway, where a player can wait behind the jail's wall.
    # A wardrobe along the bedroom's east wall screens the strip behind it,
    # where level 2's sleeper paces: no ray of its eye leaves the strip for
    # the room or the doorway.
    environment["children"].append(obj("Furniture", children=[
        obj("JailCupboard", pos=(-3, 0, 15), components=[comp("BoxCollider", center=[0, 1.1, 0], size=[0.8, 2.2, 0.5])]),
        obj("BedroomWardrobe", pos=(8.7, 0, 11.3),
            components=[comp("BoxCollider", center=[0, 1.1, 0], size=[0.6, 2.2, 6.4])]),
    ]))
    for doorway in find(environment, "Doorways")["children"]:
        x, _, z = doorway["position"]
        add_physics(doorway, doorway_trigger(x, z), layer="IgnoreRaycast")

    # What lies in the levels, by the tag the gaze reads. A door leaf fills
    # its doorway, across the wall it stands in.
    def door_leaf(o):
        x, _, z = o["position"]
        size = [0.15, 2.2, DOORWAY_WIDTH] if room_at(x - 0.5, z) != room_at(x + 0.5, z) else [DOORWAY_WIDTH, 2.2, 0.15]
        return comp("BoxCollider", center=[0, 1.1, 0], size=size)
    by_tag = {
        "pickUps": lambda o: comp("BoxCollider", size=[0.3, 0.15, 0.3]),
        "Door": door_leaf, "JailDoor": door_leaf, "LeftDoor": door_leaf, "RightDoor": door_leaf,
        "BOX": lambda o: comp("BoxCollider", center=[0, 0.4, 0], size=[0.8, 0.8, 0.8]),
        "Props": lambda o: comp("SphereCollider", radius=0.15),
    }

    def visit(o):
        if o.get("tag") in by_tag:
            add_physics(o, by_tag[o["tag"]](o))
        for child in o.get("children", []):
            visit(child)
    visit(levels)
    # Spots that react to who enters: triggers the gaze looks through.
    for path, size in (("Level0/CatFood", 1.5), ("Level0/CatGoal", 2), ("Level2/DropZone", 2),
                       ("Level5/Bin/DropMarker", 1.5)):
        add_physics(find(levels, path), comp("BoxCollider", isTrigger=True, center=[0, 1, 0], size=[size, 2, size]),
                    layer="IgnoreRaycast")
    for doll in dolls["children"]:
        add_physics(doll, comp("CapsuleCollider", center=[0, 0.5, 0], radius=0.3, height=1))

    # The spray: a looping cone of short-lived particles that hit what they
    # meet, whenever spraying switches the effect on.
    spray = find(hands, "SprayCan/SprayEffect")
    if not any(c["class"] == "ParticleSystem" for c in spray.get("components", [])):
        spray.setdefault("components", []).append(comp(
            "ParticleSystem", duration=1, looping=True, emissionRate=30, lifetime=0.5, speed=8, coneAngle=12,
            collides=True, maxParticles=32))

    # The player: a capsule body that only turns by its look. The controller,
    # its MouseLook and the touch field's bridge come with the player's side below.
    add_physics(player, comp("Rigidbody", mass=70, freezeRotation=True),
                comp("CapsuleCollider", center=[0, PLAYER_HEIGHT / 2, 0], radius=PLAYER_RADIUS, height=PLAYER_HEIGHT))
    # The enemy: a kinematic body (the navigation agent moves it) owning its
    # solid capsule on a child, and the sphere that sends it investigating. The
    # sphere sits on the enemy's own object, so that object is on "IgnoreRaycast"
    # and the capsule, on the default layer, is what rays meet; hits on it name
    # the enemy, which owns the body.
    add_physics(butcher, comp("Rigidbody", isKinematic=True, useGravity=False),
                comp("SphereCollider", isTrigger=True, center=[0, 1, 0], radius=4), layer="IgnoreRaycast")
    butcher.setdefault("children", []).append(
        obj("Body", components=[comp("CapsuleCollider", center=[0, ENEMY_HEIGHT / 2, 0], radius=ENEMY_RADIUS,
                                     height=ENEMY_HEIGHT)]))


physics_content()

# --- navigation: the enemy walks the house's mesh ------------------------------------


def add_navigation():
    """The enemy's navigation agent and character mover (the enemy's behaviour
    steers them). Its spawn points and waypoints must lie on the mesh; a test
    checks them against the baked GamePlay.navmesh."""
    butcher["components"] += [comp("NavigationAgent", radius=ENEMY_RADIUS, height=ENEMY_HEIGHT, acceleration=8),
                              comp("CharacterMover")]
    # The mover writes how much of the enemy's motion lies ahead: the walk and run blend.
    for c in butcher["components"]:
        if c["class"] == "Animator":
            c["fields"]["parameters"]["Forward"] = 0.0


add_navigation()

scene = {
    "$schema": "../../docs/scene.schema.json",
    "format": 1,
    "name": "GamePlay",
    "objects": [
        game_manager,
        environment,
        levels,
        player_spawns,
        enemy_spawns,
        player,
        butcher,
        dolls,
        obj("HideParticles", active=False, pos=(-8, 0.5, -8)),
        # Its eyes see on where the player fell when no death camera turns (a hazard's death).
        obj("PlayerRagdoll", active=False, children=[obj("Eyes", pos=(0, 0.6, 0), components=[comp("Camera")])]),
        # Above the player's camera: the opening flight (the enemy's death camera is above both).
        obj("PathCamera", pos=CAMERA_PATHS[0][0][0], components=[comp("Camera", fieldOfView=60, priority=1)]),
        camera_paths,
        obj("AmbientSounds", components=[comp("AudioSource", volume=0.8)]),
        hud,
    ],
}

# --- hazards and projectiles: level 3's corridor and fireplace, level 9's launchers -------
# Level 3's corridor (x -2..2, z 4..16) holds the moving hazards on both of
# its halves, west and east by turns, each reaching from its wall to 0.7 short
# of the middle: a lane down the middle (x -0.3..0.3), straight from the
# player's start to the doorway into the hall, stays clear; straying to either
# side is death. Each hazard stands on an anchor of its own, so that the local
# targets its tweens move to are small offsets from where it stands. What
# kills is the hazard's trigger (on "IgnoreRaycast", so the gaze and the
# enemy's sight pass through) with its hurdlesDamage and hit sound; spinning
# blades carry theirs on the blade.

HAZARD_SOUND = clip("hazards/slash", 0.6)
WEST, EAST = -1, 1
HAZARD_X = 1.3  # a hazard's centre from the corridor's middle: it spans 0.7..1.9 across


def killing(shape):
    """The components of a volume that kills the player on touch."""
    return [shape, comp("hurdlesDamage", ragDoll="PlayerRagdoll"), comp("AudioSource", clip=HAZARD_SOUND)]


def bar(length=1.2):
    """A bar at waist height, along the hazard's local x (it turns about up)."""
    return killing(comp("BoxCollider", isTrigger=True, center=[0, 1, 0], size=[length, 0.25, 0.2]))


def block(height, depth):
    return killing(comp("BoxCollider", isTrigger=True, size=[1.2, height, depth]))


def gate(side):
    """A gate hinged on the wall of `side`, reaching to 0.7 short of the middle when shut."""
    return killing(comp("BoxCollider", isTrigger=True, center=[-side * 0.6, 1, 0], size=[1.2, 1.8, 0.15]))


def hazard(name, side, z, local, components=(), children=(), x=HAZARD_X):
    return obj("Anchor_" + name, pos=(side * x, 0, z), children=[
        obj(name, layer="IgnoreRaycast", pos=local, components=list(components), children=list(children))])


def saw(radius):
    """A pendulum's saw, 1.1 below its pivot under the ceiling: at the bottom of
    its swing it is at head height by the wall, and when it has swung far
    enough to reach toward the middle it has risen above the head."""
    return obj("Saw", layer="IgnoreRaycast", pos=(0, -1.1, 0),
               components=killing(comp("SphereCollider", isTrigger=True, radius=radius)))


# Anchors are relative to Level3/Hazards at (0, 0, 10): local z 3.65 is the
# hazard nearest the player's start (local z 5), -5.6 the corridor's south end.
HAZARDS = [
    hazard("hurdle07", EAST, 3.2, (0, 0.5, 0),  # a saw rising to head height and down, spinning
           killing(comp("SphereCollider", isTrigger=True, radius=0.45))),
    # a spiked block bobbing down into the floor and up again
    hazard("hurdle01", WEST, 2.6, (0, 0.6, 0), block(1.2, 0.5)),
    # two spinning bars that also slide along the corridor, one on each side
    hazard("hurdle02_2", EAST, 1.6, (0, 0, 0.3), bar()),
    hazard("hurdle02_1", WEST, 1.0, (0, 0, -0.3), bar()),
    hazard("hurdle08", EAST, -0.4, (0, 0, 0), bar()),
    # a crusher lifting to the ceiling and dropping
    hazard("hurdle03", WEST, -0.6, (0, 0.5, 0), block(1.0, 0.8)),
    # floor spikes creeping up and down
    hazard("hurdle04", EAST, -1.6, (0, 0.3, 0), block(0.6, 0.6)),
    # pendulums hung from the ceiling at the walls, their saws (child 0)
    # spinning: the first swings out from the west wall, the second from the east
    hazard("hurdle05", WEST, -1.8, (0, 2.95, 0), children=[saw(0.3)], x=2),
    hazard("hurdle05_02", EAST, -2.9, (0, 2.95, 0), children=[saw(0.3)], x=2),
    # gates hinged on the walls, swinging shut across their halves
    hazard("hurdle06_1", EAST, -4.4, (0, 0, 0), gate(EAST), x=1.9),
    hazard("hurdle06", WEST, -5.2, (0, 0, 0), gate(WEST), x=1.9),
]
HAZARD_NAMES = ["hurdle01", "hurdle02_1", "hurdle02_2", "hurdle03", "hurdle04", "hurdle05", "hurdle05_02",
                "hurdle06", "hurdle06_1", "hurdle07", "hurdle08"]

# Level 9: two launchers set in the cellar's north wall, each with two skulls
# and their launch points. A skull launched from inside the wall meets the
# wall at once, so it vanishes 5 s after every launch: no skull flies further
# than 5 s of flight from its launcher, and the player starts farther away,
# where the skulls aimed at him through the opening cannot reach. Slower than
# a walking player, a skull never catches one who walks away from it and
# misses one who keeps crossing its line; it reaches one who stands still when
# its number is not drawn for a second or two.
PROJECTILE_SPEED = 3.0


def launcher(path, side):
    """The components and children of the launcher at `path`: its skulls
    start where they are launched from (one at the launcher, one up and to
    the side)."""
    points = [(0, 0, 0), (side * 1.0, 0.7, 0)]
    return {
        "components": [comp("AttackObjects", AttackingObjects=path + "/Projectiles",
                            positions=[path + "/Points/Point%d" % i for i in range(2)])],
        "children": [
            obj("Projectiles", children=[
                obj("Skull%d" % i, active=False, layer="IgnoreRaycast", pos=points[i], components=[
                    comp("Rigidbody", mass=0.5, useGravity=False),
                    comp("SphereCollider", isTrigger=True, radius=0.15),
                    comp("Bullet", moveSpeed=PROJECTILE_SPEED, bulletRB=path + "/Projectiles/Skull%d" % i),
                ]) for i in range(2)]),
            obj("Points", children=[obj("Point%d" % i, pos=points[i]) for i in range(2)]),
        ],
    }


def hazards_content():
    hazards = find(levels, "Level3/Hazards")
    hazards["children"] = HAZARDS + [
        # a cobweb across the safe lane: it tears away when the player walks through
        obj("Cobweb", layer="IgnoreRaycast", pos=(0, 0, 1.3),
            components=[comp("BoxCollider", isTrigger=True, center=[0, 1.2, 0], size=[1.2, 2.0, 0.1]),
                        comp("collision")]),
    ]
    base = "Levels/Level3/Hazards/"
    hazards["components"] = [comp("HurdlesManager", door1=None,
                                  **{n: base + "Anchor_%s/%s" % (n, n) for n in HAZARD_NAMES})]

    # The fireplace: solid for the gaze; standing in front of it raises the
    # throw button, which burns the book.
    fireplace = find(levels, "Level3/Fireplace")
    fireplace["components"] = [comp("BoxCollider", center=[0, 0.5, 0], size=[0.8, 1.0, 1.6])]
    fireplace["children"] = [obj("Hearth", layer="IgnoreRaycast", pos=(1.4, 0, 0), components=[
        comp("PlayerEvents", OnEnterEvent=[bind(HUD, "UIManager", "PopUp", HUD + "/Controls/ButtonBar/Throw")],
             OnExitEvent=[]),
        comp("BoxCollider", isTrigger=True, center=[0, 1, 0], size=[1.6, 2, 2.4])])]

    for side, name in ((-1, "LauncherLeft"), (1, "LauncherRight")):
        o = find(levels, "Level9/" + name)
        built = launcher("Levels/Level9/" + name, side)
        o["components"], o["children"] = built["components"], built["children"]


# --- animator controllers ------------------------------------------------------------
# The opening animations of the doors and boxes are controller assets under
# content/animators. A level's final door calls Door.gameWin at the end of its
# opening, after Door.doorSoundPlay at its start; the events reach the
# operations of the components on the door's own object.

ANIMATOR_CONTROLLERS = {
    "Levels/Level1/BackDoor": "LockedDoorFinal",
    "Levels/Level3/EscapeDoor": "LeftDoorLeafFinal",
    "Levels/Level4/JailDoor": "JailDoorFinal",
    "Levels/Level8/TreasureBox": "TreasureBox",
    "Levels/Level8/Boxes/Box0": "Box",
    "Levels/Level8/Boxes/Box1": "Box",
    # the voice doll speaks as its base layer passes through these four states
    "Levels/Level6/VentriloquistDoll": "VentriloquistDoll",
    # level 3's throw: the book in the hands falls away into the fire
    "Player/MainCamera/Hands/Book": "BookBurn",
}
# Controllers whose events call Door's operations: their objects need a Door.
CALLS_DOOR = {"LockedDoor", "LockedDoorFinal", "JailDoor", "JailDoorFinal", "LeftDoorLeafFinal"}


def scene_object(path):
    found = None
    level = scene["objects"]
    for name in path.split("/"):
        found = next((o for o in level if o["name"] == name), None)
        if found is None:
            return None
        level = found.get("children", [])
    return found


def attach_animator_controllers():
    for path, controller in ANIMATOR_CONTROLLERS.items():
        door = scene_object(path)
        if door is None:
            continue
        components = door.setdefault("components", [])
        anim = next((c for c in components if c["class"] == "Animator"), None)
        if anim is None:
            anim = comp("Animator")
            components.append(anim)
        anim.setdefault("fields", {})["controller"] = controller
        if controller in CALLS_DOOR and not any(c["class"] == "Door" for c in components):
            components.append(comp("Door"))


attach_animator_controllers()


def add_box_lids():
    """The boxes' opening poses turn a child "Lid" about the box's back top
    edge, as the treasure box's does; the lid carries no collider."""
    for box in scene_object("Levels/Level8/Boxes")["children"]:
        children = box.setdefault("children", [])
        if not any(c["name"] == "Lid" for c in children):
            children.append(obj("Lid", pos=(0, 0.5, 0)))


add_box_lids()


# --- input widgets -----------------------------------------------------------------------
# The on-screen stick feeds the axes "Horizontal" and "Vertical" that the
# first-person controller walks by; the jump button holds "Jump". Both sit in
# the on-screen controls, so hiding the controls releases them.


def attach_input_widgets():
    stick = scene_object(HUD + "/Controls/Joystick")
    if stick is not None and not any(c["class"] == "OnScreenStick" for c in stick.get("components", [])):
        stick.setdefault("components", []).append(comp("OnScreenStick", radius=90))
    controls = scene_object(HUD + "/Controls")
    if controls is not None and scene_object(HUD + "/Controls/Jump") is None:
        controls.setdefault("children", []).append(
            obj("Jump", components=[comp("Image", sprite="ui/button_jump"), comp("OnScreenButton", button="Jump")]))


attach_input_widgets()

# --- the player's side: look, gaze, context buttons, carrying, doors, death ----------------
# The look path (touch field -> MyScript -> the controller's MouseLook), the gaze
# on the camera, the context buttons bound to the game manager's operations,
# the keys of the locked doors, the props and their bin, the drop zone, the
# cat's run-off, the damage death on the enemy and the death camera.

LOOK_SENSITIVITY = 0.25  # degrees per pixel of finger travel
SKULL_COUNT = 7


def component_of(o, cls):
    return next(c for c in o["components"] if c["class"] == cls)


def set_fields(o, cls, **fields):
    component_of(o, cls).setdefault("fields", {}).update(fields)


def add_player_side():
    gm = GM
    player_obj = scene_object("Player")
    # The bridge before the controller, so a frame's delta is spent in that frame.
    player_obj["components"] += [
        comp("MyScript", touchField=HUD + "/Controls/TouchField"),
        comp("FirstPersonController", cam="Player/MainCamera", forwardSpeed=4, backwardSpeed=2, strafeSpeed=2,
             jumpSpeed=4, groundCheckDistance=0.1),
        comp("MouseLook", XSensitivity=LOOK_SENSITIVITY, YSensitivity=LOOK_SENSITIVITY, MinimumX=-80, MaximumX=80),
        comp("rotateplayer"),
    ]
    scene_object("Player/MainCamera")["components"].append(
        comp("playerControls", buttonsAnimator=HUD + "/Controls/ButtonBar"))
    touch_field = scene_object(HUD + "/Controls/TouchField")
    if not any(c["class"] == "FixedTouchField" for c in touch_field["components"]):
        touch_field["components"].append(comp("FixedTouchField"))

    bar = scene_object(HUD + "/Controls/ButtonBar")
    for name, operation in (("Pick", "PickObject"), ("Open", "openDoor"), ("Throw", "throwPickUps")):
        set_fields(child_named(bar, name), "Button", onClick=[bind(gm, "GameManager", operation)])
    for name in ("Spray", "Attack"):
        child_named(bar, name)["components"].append(comp("FixedButton"))
    bar["children"].append(button("Drop", [bind("Levels/Level2/DropZone", "dropObjects", "dropObject")], active=False))

    # Locked doors name their keys and carry the source their sound plays on.
    for door, key in (("Levels/Level1/BackDoor", "Levels/Level1/KitchenKey"),
                      ("Levels/Level4/JailDoor", "Levels/Level4/JailKey")):
        o = scene_object(door)
        set_fields(o, "Door", Key=key)
        o["components"].append(comp("AudioSource", clip=clip("doors/unlock_creak", 1.2)))
    # The two doors set in outer walls (no doorway gap) stand just inside the
    # wall's face, so the gaze meets the door and not the wall behind it.
    scene_object("Levels/Level1/BackDoor")["position"][0] = 11.8
    scene_object("Levels/Level3/EscapeDoor")["position"][0] = -11.8
    # The escape door leaf of level 3 calls the door's sound and win too.
    escape = scene_object("Levels/Level3/EscapeDoor")
    escape["components"].append(comp("AudioSource", clip=clip("doors/creak", 1.0)))
    # Ordinary boxes of the treasure level open themselves.
    for box in scene_object("Levels/Level8/Boxes")["children"]:
        box["components"].append(comp("keys"))

    # Level 5: seven skulls, one hand model, a place in the bin each, the marker.
    level5 = scene_object("Levels/Level5")
    bin_obj = child_named(level5, "Bin")
    bin_obj["children"] += [obj("InBin%d" % i, active=False, pos=(0, 0.3 + 0.1 * i, 0)) for i in range(SKULL_COUNT)]
    marker = child_named(bin_obj, "DropMarker")
    # A looping effect never dies, so the marker never switches itself off:
    # a skull carried for any length of time can still be thrown at the bin.
    marker["components"] += [comp("ParticleSystem", duration=30, looping=True, lifetime=2, emissionRate=8, speed=0.5,
                                  coneAngle=30),
                             comp("DropMarkerEffect", OnlyDeactivate=True)]
    # Skull 5 lay where the enemy of this level spawns, inside its capsule,
    # where no gaze could reach it.
    child_named(level5, "Skull5")["position"] = [6, 0.1, -7]
    for i in range(SKULL_COUNT):
        skull = child_named(level5, "Skull%d" % i)
        set_fields(skull, "Props", ShowObject="Levels/Level5/Skull%d" % i, HandObject=HAND + "SkullModel",
                   DropObject="Levels/Level5/Bin/InBin%d" % i, targetParticles="Levels/Level5/Bin/DropMarker")

    # Level 2: the book is handed in at the zone beside the sleeping enemy.
    zone = scene_object("Levels/Level2/DropZone")
    zone["components"].append(comp("dropObjects", dropObjectBtn=HUD + "/Controls/ButtonBar/Drop"))
    zone.setdefault("children", []).insert(0, obj("HandedInBook", active=False, pos=(0, 0.8, 0)))

    # Level 0: the cat eats by its food; the zone near it sends it off.
    level0 = scene_object("Levels/Level0")
    level0["children"].append(obj("Cat", tag="Cat", pos=(3.5, 0, 3.5), components=[
        animator(eat=False, run=False), comp("CatMovement", target="Levels/Level0/CatGoal", alive=True),
        comp("SphereCollider", isTrigger=True, center=[0, 0.3, 0], radius=0.3)], layer="IgnoreRaycast"))
    cat_zone = child_named(level0, "CatZone")
    cat_zone["components"].append(comp("keys"))
    set_fields(cat_zone, "PlayerEvents", OnEnterEvent=[bind("Levels/Level0/CatZone", "keys", "catRun")])

    # The damage death turns the death camera to the enemy: it sits at the
    # enemy's feet, so that the camera, aiming 8 above it, looks at the head.
    scene_object("Butcher")["children"].append(obj("Grip", components=[
        comp("PlayerDamage"), comp("AudioSource", clip=clip("player/hit", 0.6))]))
    # The death camera rides with the enemy, above the gap between it and the
    # player it has caught (its attack faces the player, two units ahead): so
    # it is inside the house, above the floor, wherever the catch happens,
    # and the enemy's head is in front of it. Its camera and its turning are
    # off until a death or an attack (the turning switches the camera).
    death_camera = obj("DeathCamera", pos=(0, units(10.5), units(2.5)),
                       components=[comp("Camera", enabled=False, fieldOfView=70, priority=2),
                                   comp("cameraMove", enabled=False, trasitionSpeed=2.0)])
    scene_object("Butcher")["children"].append(death_camera)


add_player_side()

# --- the cat and the follower ---------------------------------------------------------


def add_cat_content():
    """Level 0: the cat walks a chain of waypoint volumes to its food by the
    zone that sends it off, eats there for 10 s and then walks on to its goal,
    the same goal its run-off pulls it to (so the two never pull apart for long).
    Entering the zone also starts its eating check, which makes it eat once at
    its goal. Level 7: a follower ghost that keeps near the player."""
    level0 = scene_object("Levels/Level0")
    cat = child_named(level0, "Cat")
    # It sits in the first volume, which the handover switches on (the
    # player arriving in the level's information zone): switched on with the
    # level, the volume would report the cat before the cat has started.
    cat["position"] = [-2.5, 0, 1.5]
    # Coming to rest short of each spot lets its agent go of the spot: pulled
    # away by the run-off, the cat is then not walked back.
    cat["components"].append(comp("NavigationAgent", speed=1.2, acceleration=6, angularSpeed=360,
                                  stoppingDistance=0.2, radius=0.25, height=0.5))
    # Each volume switches the next one on and sends the cat there.
    route = [("CatWaypoint0", (-2.5, 0, 1.5), "Levels/Level0/CatWaypoint1", False),
             ("CatWaypoint1", (-1, 0, 3), "Levels/Level0/CatFood", False)]
    for name, pos, next_spot, active in route:
        level0["children"].append(obj(name, active=active, pos=pos, components=[comp("moveto", target=next_spot)]))
        add_physics(child_named(level0, name),
                    comp("BoxCollider", isTrigger=True, center=[0, 1, 0], size=[1, 2, 1]), layer="IgnoreRaycast")
    child_named(level0, "CatFood").setdefault("components", []).append(
        comp("eatfood", target="Levels/Level0/CatGoal"))
    component_of(child_named(level0, "InfoZone"), "PlayerEvents")["fields"]["OnEnterEvent"].append(
        bind(HUD, "UIManager", "PopUp", "Levels/Level0/CatWaypoint0"))
    zone = child_named(level0, "CatZone")
    component_of(zone, "PlayerEvents")["fields"]["OnEnterEvent"].append(
        bind("Levels/Level0/Cat", "CatMovement", "moveCat"))

    ghost = scene_object("Levels/Level7/FollowerGhost")
    # It follows the head: its ray then meets the player's body, not the floor at the feet.
    ghost.setdefault("components", []).extend([animator(run=False, Idle=True),
                                               comp("AICompanion", ThePlayer="Player/Head")])


add_cat_content()
# --- the enemy and the dolls ---------------------------------------------------------------
# The enemy's eye sits 7.51 units above its feet, inside the player's height:
# walls, closed doors and tall furniture stand in the way of its level rays,
# low furniture does not. A waypoint counts as reached within 10 units, so
# consecutive waypoints lie farther apart than that, along the path, where
# the enemy patrols.
BEDROOM_TO_CELLAR = [(8, 0, 14), (0, 0, 22), (8, 0, 10)]
KITCHEN_TO_DINING = [(10, 0, 2), (6, 0, -10), (6, 0, 2)]
ENEMY_PATROLS = [
    [(-2.5, 0, 16.9), (-2.5, 0, 22), (2.5, 0, 22)],  # 0 no quarry here: walks the cellar from inside its door
    BEDROOM_TO_CELLAR,                          # 1
    [(9.45, 0, 9), (9.45, 0, 12), (9.45, 0, 15)],  # 2 asleep, pacing behind the bedroom's wardrobe
    KITCHEN_TO_DINING,                          # 3
    KITCHEN_TO_DINING,                          # 4
    BEDROOM_TO_CELLAR,                          # 5
    [(3, 0, 22), (-3, 0, 22), (0, 0, 18)],      # 6 switched off at the handover
    BEDROOM_TO_CELLAR,                          # 7 hunts the north of the house
    BEDROOM_TO_CELLAR,                          # 8
    # 9 the cellar's far wall and its west half: from there neither the
    # player's start (beyond its sight) nor the corridor's west corner under
    # the cellar's wall (off the doorway's line) is in view
    [(0, 0, 23), (-3.2, 0, 20.8), (-3.2, 0, 23.5)],
]
ENEMY_WAYPOINT_SLOTS = 3
SPRAY_EFFECT = HAND + "SprayCan/SprayEffect"


def components_of(o, cls):
    return [c for c in o.get("components", []) if c["class"] == cls]


def find_component_under(o, cls, path):
    """The path of the first object at or below `o` (whose path is `path`) carrying `cls`."""
    if components_of(o, cls):
        return path
    for child in o.get("children", []):
        found = find_component_under(child, cls, path + "/" + child["name"])
        if found:
            return found
    return None


def add_enemy_and_dolls():
    # Patrols: every level's entry holds as many waypoints as the enemy has slots.
    for entry, route in zip(enemy_spawns["children"], ENEMY_PATROLS):
        entry["children"] = [obj("Waypoint%d" % k, pos=p) for k, p in enumerate(route)]

    enemy = scene_object("Butcher")
    enemy["rotation"] = [0, 90, 0]  # where it stands still (levels 0, 2, 9) it faces a wall
    anim = components_of(enemy, "Animator")[0]
    anim["fields"]["controller"] = "Butcher"
    anim["fields"]["parameters"]["Forward"] = 0.0
    sight = components_of(enemy, "EnemySightNew")[0]["fields"]
    sight.update(waypoints=[None] * ENEMY_WAYPOINT_SLOTS, patrolSpeed=1.2, chaseSpeed=4.5,
                 destroyParticles="Butcher/DestroyEffect", hideParticles="HideParticles")
    for c in components_of(enemy, "SphereCollider"):
        c["fields"]["radius"] = 3
    body = next(c for c in enemy["children"] if c["name"] == "Body")
    body["tag"] = "Enemy"  # what the hammer strikes
    enemy["children"].append(obj("DestroyEffect", active=False, pos=(0, 1, 0), components=[
        comp("ParticleSystem", duration=1.5, lifetime=1.0, emissionRate=60, speed=2.0, coneAngle=80)]))
    # The attack's blow reaches the player's damage death through a binding.
    grip = find_component_under(enemy, "PlayerDamage", "Butcher")
    if grip is None:
        enemy["children"].append(obj("Grip", components=[
            comp("PlayerDamage"), comp("AudioSource", clip=clip("player/hit", 0.6))]))
        grip = "Butcher/Grip"
    enemy["components"].append(comp("EnemyAttackHit", onAttackHit=[bind(grip, "PlayerDamage", "playerDie")]))

    # Dolls: marked by a switched-off EnemySightNew (its AIDeath), shown in the
    # doll levels only (the opening of levels 6 and 7 shows them), one at a time.
    dolls_obj = scene_object("AIDolls")
    dolls_obj["active"] = False
    dolls_obj["components"] = [comp("aidDolls")]
    for i, doll in enumerate(dolls_obj["children"]):
        if i == 0:
            doll.pop("active", None)
        components_of(doll, "Animator")[0]["fields"]["layerWeights"] = [1, 0, 0]
        for c in components_of(doll, "EnemySightNew"):
            c["enabled"] = False
    scene_object("HideParticles")["components"] = [
        comp("ParticleSystem", duration=1.0, lifetime=0.8, emissionRate=40, speed=1.0, coneAngle=60), comp("hidePosition")]

    # The spray: its hand model raises the spray button; the effect's particles
    # report what they hit (dolls in 6 and 7); the ray rides on a child that
    # only level 7's opening switches on (dolls in 5 and 7; elsewhere it would
    # take the enemy's branch).
    can = scene_object(HAND + "SprayCan")
    can["components"].append(comp("spray"))
    effect = scene_object(SPRAY_EFFECT)
    effect["components"] = [
        comp("ParticleSystem", duration=1.0, looping=True, emissionRate=30, lifetime=0.6, speed=12.0, coneAngle=8,
             collides=True, maxParticles=40),
        comp("CheckParticleCol")]
    effect["children"] = [obj("Ray", active=False, components=[comp("sprayNew")])]
    # The player starts inside the level's information zone, so its enter
    # event shows them as play begins.
    for level, shown in ((6, ["AIDolls"]), (7, ["AIDolls", SPRAY_EFFECT + "/Ray"])):
        zone = child_named(levels["children"][level], "InfoZone")
        components_of(zone, "PlayerEvents")[0]["fields"]["OnEnterEvent"] += [
            bind(HUD, "UIManager", "PopUp", path) for path in shown]

    # Spray and attack buttons: pressed and released.
    bar = scene_object(HUD + "/Controls/ButtonBar")
    for name, down, up in (("Spray", "throwSpray", "stopSpray"), ("Attack", "attack", "stopAttack")):
        child_named(bar, name)["components"].append(comp(
            "ButtonPressEvents", onPress=[bind(GM, "GameManager", down)], onRelease=[bind(GM, "GameManager", up)]))

    # The hammer: held up, its handle along its forward axis pointing at the
    # sky, so the head (a trigger volume at the handle's far end) rides above
    # anyone's reach; "hammerHit" swings it down to the level of the chest and
    # holds it there, and only then can it touch the enemy: from the closest
    # the two bodies come (2 units) to beyond his attack range (the head
    # reaches 4.75 units ahead of the view). It is held close to the eye, not
    # at the hands' reach, so that raised it passes in front of nobody.
    hammer = scene_object(HAND + "Hammer")
    hammer["position"] = [0, 0, units(-2)]
    hammer["rotation"] = [-90, 0, 0]
    component_of(hammer, "Animator")["fields"]["controller"] = "Hammer"
    hammer["children"] = [obj("Head", layer="IgnoreRaycast", pos=(0, 0, units(2.75)), components=[
        comp("BoxCollider", isTrigger=True, size=[units(3), units(0.8), units(3)]), comp("hammerHit")])]

    # Level 7's spray lies in the study, where the player starts.
    spray7 = pickup("Spray", (3, 0.9, -10.5))
    spray7["components"].append(comp("BoxCollider", size=[0.3, 0.15, 0.3]))
    levels["children"][7]["children"].append(spray7)

    # The voice doll of level 6.
    voice = scene_object("Levels/Level6/VentriloquistDoll")
    voice["components"] += [
        comp("AudioSource"),
        comp("HauntedVentriloquistSound",
             sounds=[clip("doll/creepy_laugh", 2.5), clip("doll/whisper_come_closer", 3.0),
                     clip("doll/stand_up_creak", 1.5), clip("doll/totally_haunted", 4.0)])]


add_enemy_and_dolls()

# --- writing -------------------------------------------------------------------------


def dump(value, indent=0, width=110):
    """JSON where a value that fits on its line stays on one line; larger objects
    and arrays spread one entry per line."""
    pad = "  " * indent
    flat = json.dumps(value, separators=(", ", ": "))
    if not isinstance(value, (dict, list)) or len(pad) + len(flat) <= width:
        return flat
    if isinstance(value, dict):
        items = [pad + "  " + json.dumps(k) + ": " + dump(v, indent + 1, width - len(k) - 4) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    items = [pad + "  " + dump(v, indent + 1) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + pad + "]"


hazards_content()

# --- hints: the help line and the open spot --------------------------------------------

HELP_LINES = {5: "Look at a skull, pick it up, then look at the bin and throw."}


def add_hints():
    """A help line typed as the player leaves level 5's start, level 3's open
    spot (reaching the escape door brings up the open button) and level 9's
    arrow turned to the enemy once the player leaves his start."""
    hud["children"].append(obj("HelpLine", components=[comp("Text", text=""),
                                                        comp("PlayerHelp", objectivesText=HUD + "/HelpLine")]))
    for level, line in HELP_LINES.items():
        zone = child_named(levels["children"][level], "InfoZone")
        component_of(zone, "PlayerEvents")["fields"]["OnExitEvent"].append(
            bind(HUD + "/HelpLine", "PlayerHelp", "loadInformation", line))
    # In front of the escape door, which needs no key and appears with it. A
    # raised open button stays up until the gaze meets open space, so it must
    # never share a level with a door that needs a key: there it would open
    # the door with the key only looked at.
    child_named(levels["children"][3], "EscapeDoor").setdefault("children", []).append(obj(
        "DoorSpot", layer="IgnoreRaycast", pos=(1.4, 1, 0),
        components=[comp("moveto1"), comp("BoxCollider", isTrigger=True, size=[2.4, 2, 2.4])]))
    # Level 9: leaving the start in the corridor turns the arrow from the arena to him.
    cellar_zone = component_of(child_named(levels["children"][9], "InfoZone"), "PlayerEvents")["fields"]
    cellar_zone["OnExitEvent"].append(bind("Player/MainCamera/GuideArrow", "Look_At_Target", "Set_Target", "Butcher"))
    # Level 0: leaving the cat's zone reaches the cat's food hook.
    cat_zone = component_of(child_named(levels["children"][0], "CatZone"), "PlayerEvents")["fields"]
    cat_zone["OnExitEvent"].append(bind("Levels/Level0/CatZone", "keys", "catFood"))


add_hints()

# --- screen layout of the HUD ------------------------------------------------------------
# Canvas units of a 1280x720 landscape reference, origin bottom-left, y up
# (src/platform/rect_transform.h). Widgets later in the HUD draw over earlier
# ones and take a pointer first: the touch field fills the screen beneath
# the controls.


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    """A RectTransform giving only what differs from its defaults."""
    anchor_max = anchor_max or anchor_min
    fields = {}
    for key, value, default in (("anchorMin", anchor_min, (0.5, 0.5)), ("anchorMax", anchor_max, (0.5, 0.5)),
                                ("pivot", pivot, (0.5, 0.5)), ("anchoredPosition", pos, (0, 0)),
                                ("size", size, (100, 100))):
        if tuple(value) != tuple(default):
            fields[key] = list(value)
    return comp("RectTransform", **fields)


def fill(margin=0):
    return rect(anchor_min=(0, 0), anchor_max=(1, 1), size=(-2 * margin, -2 * margin))


def at_corner(corner, pos, size):
    """Anchored and pivoted at a corner or edge midpoint of the parent: (0, 0) bottom-left ... (1, 1) top-right."""
    return rect(anchor_min=corner, pivot=corner, pos=pos, size=size)


PANEL = (800, 480)


def panel_buttons(*names):
    """Buttons along a panel's bottom edge, spread evenly."""
    step = 260
    first = -step * (len(names) - 1) / 2
    return {name: at_corner((0.5, 0), (first + i * step, 30), (220, 80)) for i, name in enumerate(names)}


def hud_layout():
    layout = {
        "Controls": fill(),
        "Controls/TouchField": fill(),
        "Controls/Joystick": at_corner((0, 0), (60, 60), (260, 260)),
        "Controls/Joystick/Knob": rect(size=(110, 110)),
        "Controls/ButtonBar": at_corner((1, 0), (-40, 200), (420, 220)),
        "Controls/Jump": at_corner((1, 0), (-40, 40), (150, 140)),
        "Pointer": rect(size=(24, 24)),
        "PauseButton": at_corner((1, 1), (-20, -20), (90, 90)),
        "SkipButton": at_corner((1, 1), (-130, -20), (180, 90)),
        # Narrow enough that its right bulb stays clear of the skip button.
        "InfoLine": at_corner((0.5, 1), (0, -20), (520, 60)),
        "InfoLine/Bulb0": rect(anchor_min=(0, 0.5), pivot=(1, 0.5), pos=(-10, 0), size=(50, 50)),
        "InfoLine/Bulb1": rect(anchor_min=(1, 0.5), pivot=(0, 0.5), pos=(10, 0), size=(50, 50)),
        "Timer": at_corner((0, 1), (20, -20), (200, 60)),
        "ObjectivesPanel": rect(size=PANEL),
        "ObjectivesPanel/ObjectiveText": rect(anchor_min=(0, 0.3), anchor_max=(1, 1), size=(-60, -60)),
        "WinPanel": rect(size=PANEL),
        "WinPanel/Buttons": fill(),
        "GameOverPanel": rect(size=PANEL),
        "PausePanel": rect(size=PANEL),
        "SkipLevelPanel": rect(size=PANEL),
        **{panel + "/Title": at_corner((0.5, 1), (0, -50), (700, 80))
           for panel in ("WinPanel", "GameOverPanel", "PausePanel", "SkipLevelPanel")},
        "DamageImages": fill(),
        "BeforeBlood": fill(),
        "StorySlides": fill(),
        "StorySlides/Continue": at_corner((0.5, 0), (0, 30), (260, 80)),
        "Fade": fill(),
        "Loading": fill(),
        "Loading/Spinner": rect(size=(120, 120)),
        "SecretNote": rect(pos=(0, 40), size=(700, 300)),
        "HelpLine": at_corner((0.5, 0), (0, 20), (800, 60)),
    }
    # The context buttons: two rows of three in the bar, one or two shown at a time.
    for i, name in enumerate(("Pick", "Open", "Throw", "Spray", "Attack", "Drop")):
        layout["Controls/ButtonBar/" + name] = rect(pos=(-140 + 140 * (i % 3), 55 - 110 * (i // 3)), size=(130, 100))
    for panel, names in (("ObjectivesPanel", ("Skip", "OK")), ("WinPanel/Buttons", ("DoubleCash", "MainMenu", "Next")),
                         ("GameOverPanel", ("MainMenu", "Restart")), ("PausePanel", ("MainMenu", "Resume")),
                         ("SkipLevelPanel", ("DontSkip", "Skip"))):
        for name, r in panel_buttons(*names).items():
            layout[panel + "/" + name] = r
    for i in range(4):
        layout["DamageImages/Damage%d" % i] = fill()
    for i in range(STORY_SLIDES):
        layout["StorySlides/Slide%d" % i] = fill(margin=60)
        layout["StorySlides/Slide%d/Back" % i] = at_corner((0, 0), (30, 30), (200, 80))
        layout["StorySlides/Slide%d/Next" % i] = at_corner((1, 0), (-30, 30), (200, 80))
    return layout


def add_hud_layout():
    """The HUD is the canvas; every widget below it gets its rectangle, and one
    without an entry stops the generator (a widget with no place on the screen)."""
    hud["components"].insert(0, comp("Canvas", referenceResolution=[1280, 720]))
    layout = hud_layout()

    def visit(o, path):
        if path not in layout:
            raise SystemExit("make_gameplay_scene.py: no screen layout for HUD/" + path)
        o.setdefault("components", []).insert(0, layout[path])
        for child in o.get("children", []):
            visit(child, path + "/" + child["name"])

    for child in hud["children"]:
        visit(child, child["name"])


add_hud_layout()

# --- what is drawn ------------------------------------------------------------------------
# Primitive shapes with materials, sprites and lights for a client to draw
# (src/platform/rendering.h). Every solid collider of the house and the levels
# gets a renderer of its own shape and size; the rest is placed by hand. A
# horror house is dark: dim ambient light and black fog, a torch in the
# player's hand, a weak bulb in every room and moonlit windows.

LIGHTING = {"ambient": [0.04, 0.04, 0.06, 1], "fog": True, "fogColor": [0.01, 0.01, 0.02, 1],
            "fogStart": 3.0, "fogEnd": 20.0}


def material(color, emission=None, texture=None):
    m = {"color": list(color)}
    if emission is not None:
        m["emission"] = list(emission)
    if texture is not None:
        m["texture"] = texture
    return m


def mesh(shape, size, look, center=(0, 0, 0)):
    fields = {"shape": shape, "size": [round(v, 4) for v in size], "material": look}
    if tuple(center) != (0, 0, 0):
        fields["center"] = list(center)
    return comp("MeshRenderer", **fields)


def sprite(name, size, color=(1, 1, 1, 1), billboard=False):
    fields = {"sprite": name, "color": list(color), "size": list(size)}
    if billboard:
        fields["billboard"] = True
    return comp("SpriteRenderer", **fields)


def light(kind, color, intensity, range_, angle=None):
    fields = {"type": kind, "color": list(color), "intensity": intensity, "range": range_}
    if angle is not None:
        fields["spotAngle"] = angle
    return comp("Light", **fields)


LOOKS = {
    "floor": material((0.25, 0.17, 0.1, 1), texture="floor_boards"),
    "wall": material((0.42, 0.39, 0.35, 1), texture="wallpaper"),
    "ceiling": material((0.2, 0.2, 0.2, 1)),
    "door": material((0.35, 0.2, 0.1, 1), texture="door_wood"),
    "iron": material((0.3, 0.3, 0.33, 1)),
    "key": material((0.9, 0.75, 0.2, 1), emission=(0.15, 0.12, 0.02, 1)),
    "book": material((0.5, 0.1, 0.1, 1)),
    "can": material((0.2, 0.5, 0.8, 1)),
    "bone": material((0.9, 0.88, 0.8, 1)),
    "crate": material((0.45, 0.3, 0.15, 1), texture="crate"),
    "treasure": material((0.7, 0.5, 0.1, 1), emission=(0.1, 0.07, 0.0, 1)),
    "stone": material((0.3, 0.28, 0.27, 1)),
    "metal": material((0.6, 0.6, 0.65, 1)),
    "cobweb": material((0.9, 0.9, 0.9, 0.35)),
    "projectile": material((0.9, 0.88, 0.8, 1), emission=(0.4, 0.05, 0.0, 1)),
    "enemy": material((0.4, 0.1, 0.1, 1)),
    "doll": material((0.8, 0.7, 0.6, 1)),
    "ghost": material((0.8, 0.85, 1.0, 0.35), emission=(0.2, 0.22, 0.3, 1)),
    "cat": material((0.12, 0.12, 0.12, 1)),
    "eyes": material((0.1, 0.0, 0.0, 1), emission=(1.0, 0.1, 0.05, 1)),
    "bulb": material((1, 0.9, 0.7, 1), emission=(1.0, 0.8, 0.5, 1)),
    "window": material((0.1, 0.12, 0.2, 1), emission=(0.15, 0.2, 0.35, 1)),
    "fire": material((1, 0.5, 0.1, 1), emission=(1.0, 0.45, 0.1, 1)),
    "arrow": material((1, 0.85, 0.2, 1), emission=(0.6, 0.5, 0.1, 1)),
    "spray": material((0.7, 1.0, 0.7, 0.5), emission=(0.2, 0.4, 0.2, 1)),
    "bin": material((0.2, 0.22, 0.2, 1)),
    "default": material((0.5, 0.5, 0.5, 1)),
}
DOOR_TAGS = {"Door", "LeftDoor", "RightDoor"}


def look_of(path, o):
    """The material of a collider-shaped thing, by where it is and what it is."""
    tag, name = o.get("tag"), o["name"]
    if path.startswith("Environment/Rooms/"):
        return LOOKS["floor"]
    if path.startswith("Environment/Walls/"):
        return LOOKS["wall"]
    if path.startswith("Environment/Furniture/"):
        return LOOKS["crate"]
    if tag in DOOR_TAGS:
        return LOOKS["door"]
    if tag == "JailDoor":
        return LOOKS["iron"]
    if tag == "pickUps":
        return LOOKS["book" if name == "Book" else "can" if name == "Spray" else "key"]
    if tag == "Props":
        return LOOKS["bone"]
    if tag == "BOX":
        return LOOKS["treasure" if name == "TreasureBox" else "crate"]
    if "/Projectiles/" in path:
        return LOOKS["projectile"]
    if "/Hazards/" in path:
        return LOOKS["cobweb" if name == "Cobweb" else "metal"]
    if path.startswith("Butcher/"):
        return LOOKS["enemy"]
    if path.startswith("AIDolls/"):
        return LOOKS["doll"]
    if name == "Fireplace":
        return LOOKS["stone"]
    return LOOKS["default"]


# Solid colliders that are no visible thing: the first-person player's own body.
UNDRAWN = {"Player"}


def drawn_triggers(path):
    """Trigger volumes that are things to see: hazards and projectiles (all
    other triggers are zones)."""
    return "/Hazards/" in path or "/Projectiles/" in path


def collider_renderer(c, look):
    f = c.get("fields", {})
    center = f.get("center", [0, 0, 0])
    if c["class"] == "BoxCollider":
        return mesh("box", f.get("size", [1, 1, 1]), look, center)
    if c["class"] == "SphereCollider":
        d = 2 * f.get("radius", 0.5)
        return mesh("sphere", [d, d, d], look, center)
    if c["class"] == "CapsuleCollider":
        d = 2 * f.get("radius", 0.5)
        return mesh("capsule", [d, f.get("height", 2), d], look, center)
    return None


def add_collider_renderers(o, path):
    comps = o.get("components", [])
    if path not in UNDRAWN and not any(c["class"] == "MeshRenderer" for c in comps):
        for c in comps:
            solid = not c.get("fields", {}).get("isTrigger", False)
            if c["class"].endswith("Collider") and (solid or drawn_triggers(path)):
                comps.append(collider_renderer(c, look_of(path, o)))
                break
    for child in o.get("children", []):
        add_collider_renderers(child, path + "/" + child["name"])


def add_figure(o, height, look, head):
    """A head and a facing mark (glowing eyes on the +Z side) on a capsule figure."""
    o.setdefault("children", []).extend([
        obj("Head", pos=(0, height - head / 2, 0), components=[mesh("sphere", [head, head, head], look)]),
        obj("Face", pos=(0, height - head / 2, head / 2), components=[mesh("box", [head * 0.6, head * 0.15, 0.04],
                                                                          LOOKS["eyes"])]),
    ])


def add_room_dressing():
    """Ceilings, a bulb in every room, windows on outer walls."""
    windows = {"Kitchen": (1, 0), "LivingRoom": (-1, 0), "Bedroom": (1, 0), "Nursery": (-1, 0)}
    for room in find(environment, "Rooms")["children"]:
        x0, x1, z0, z1 = ROOM_EXTENTS[room["name"]]
        cx, _, cz = room["position"]
        children = room.setdefault("children", [])
        children.append(obj("Ceiling", pos=(0, WALL_HEIGHT + 0.1, 0),
                            components=[mesh("box", [x1 - x0, 0.2, z1 - z0], LOOKS["ceiling"])]))
        children.append(obj("Bulb", pos=(0, WALL_HEIGHT - 0.3, 0), components=[
            mesh("sphere", [0.15, 0.15, 0.15], LOOKS["bulb"]), light("point", (1, 0.8, 0.55, 1), 0.6, 6.0)]))
        if room["name"] in windows:
            side, _ = windows[room["name"]]
            x = (x1 if side > 0 else x0) - side * (WALL_THICKNESS / 2 + 0.02) - cx
            children.append(obj("Window", pos=(x, 1.6, 0), rot=(0, 90, 0), components=[
                mesh("quad", [1.2, 1.0, 0], LOOKS["window"]), light("point", (0.5, 0.6, 1, 1), 0.4, 4.0)]))


def add_hand_renderers():
    parts = {
        "SprayCan/Can": mesh("cylinder", [0.07, 0.22, 0.07], LOOKS["can"]),
        "SprayCan/Nozzle": mesh("cylinder", [0.03, 0.04, 0.03], LOOKS["iron"]),
        "Book": mesh("box", [0.2, 0.05, 0.28], LOOKS["book"]),
        "JailKeyModel": mesh("box", [0.05, 0.02, 0.15], LOOKS["key"]),
        "SkullModel": mesh("sphere", [0.22, 0.22, 0.22], LOOKS["bone"]),
        "BoxKeyModel": mesh("box", [0.05, 0.02, 0.15], LOOKS["key"]),
        "Hammer": mesh("cylinder", [0.05, 0.45, 0.05], LOOKS["door"], center=(0, -0.1, 0)),
    }
    for path, renderer in parts.items():
        find(hands, path).setdefault("components", []).append(renderer)
    head = find(hands, "Hammer/Head")
    collider = next(c for c in head["components"] if c["class"] == "BoxCollider")
    head["components"].append(collider_renderer(collider, LOOKS["iron"]))
    # Each spray particle drawn as a droplet.
    find(hands, "SprayCan/SprayEffect")["components"].append(mesh("sphere", [0.05, 0.05, 0.05], LOOKS["spray"]))


def add_level_renderers():
    level = {lv["name"]: lv for lv in levels["children"]}
    find(level["Level5"], "Bin").setdefault("components", []).append(
        mesh("cylinder", [0.5, 0.8, 0.5], LOOKS["bin"], center=(0, 0.4, 0)))
    find(level["Level5"], "Bin/DropMarker")["components"].append(
        sprite("fx/marker", (0.2, 0.2), (1, 0.9, 0.3, 0.8), billboard=True))
    fire = find(level["Level3"], "Fire")
    fire.setdefault("components", []).extend([mesh("sphere", [0.5, 0.4, 0.5], LOOKS["fire"]),
                                              light("point", (1, 0.5, 0.15, 1), 1.5, 6.0)])
    for path in ("Level0/CatFood", "Level0/CatGoal", "Level2/DropZone"):
        find(levels, path).setdefault("children", []).append(obj(
            "Marker", pos=(0, 0.02, 0), rot=(90, 0, 0), components=[sprite("fx/marker_ring", (1.2, 1.2),
                                                                           (1, 0.9, 0.3, 0.5))]))
    for o in find(level["Level0"], "Footprints")["children"]:
        component_of(o, "SpriteRenderer")["fields"]["size"] = [0.12, 0.16]
    cat = find(level["Level0"], "Cat")
    cat["components"].append(mesh("capsule", [0.25, 0.45, 0.25], LOOKS["cat"], center=(0, 0.22, 0)))
    add_figure(cat, 0.55, LOOKS["cat"], 0.2)
    doll = find(level["Level6"], "VentriloquistDoll")
    doll["components"].append(mesh("capsule", [0.3, 0.9, 0.3], LOOKS["doll"], center=(0, 0.45, 0)))
    ghost = find(level["Level7"], "FollowerGhost")
    ghost["components"].append(mesh("capsule", [0.6, 1.8, 0.6], LOOKS["ghost"], center=(0, 0.9, 0)))
    for o in find(levels, "Level8/Boxes")["children"] + [find(level["Level8"], "TreasureBox")]:
        for lid in o.get("children", []):
            if lid["name"] == "Lid":
                lid.setdefault("components", []).append(mesh("box", [0.82, 0.08, 0.82], look_of("", o),
                                                             center=(0, 0.34, 0)))


def add_renderers():
    objects = scene.pop("objects")  # the scene-wide settings read before the objects
    scene["lighting"] = LIGHTING
    scene["physics"] = {"gravity": [0, GRAVITY, 0]}
    scene["navigation"] = dict(NAVIGATION)
    scene["objects"] = objects
    for root in scene["objects"]:
        if root["name"] != HUD:
            add_collider_renderers(root, root["name"])
    add_room_dressing()
    add_hand_renderers()
    add_level_renderers()
    add_figure(find(butcher, "Body"), ENEMY_HEIGHT, LOOKS["enemy"], 0.4)
    for doll in dolls["children"]:
        add_figure(doll, 1.0, LOOKS["doll"], 0.25)
    camera = find(player, "MainCamera")
    # The torch: what the player sees by, and a faint glow about the body.
    camera["components"].append(light("spot", (1, 0.95, 0.8, 1), 2.0, 14.0, 50))
    player.setdefault("components", []).append(light("point", (0.9, 0.85, 0.8, 1), 0.3, 3.0))
    find(camera, "GuideArrow").setdefault("components", []).append(
        mesh("box", [0.05, 0.02, 0.25], LOOKS["arrow"]))
    for path in ("HideParticles", "Butcher/DestroyEffect"):
        scene_object(path).setdefault("components", []).append(
            sprite("fx/puff", (0.5, 0.5), (0.6, 0.6, 0.6, 0.5), billboard=True))


add_renderers()


# --- into game units --------------------------------------------------------------------
# Every length of the scene, metres above, becomes units; the HUD is laid out
# in canvas units and keeps them. Fields not named here are no lengths
# (angles, times, rates, masses, colours).

LENGTH_FIELDS = {
    "BoxCollider": ("center", "size"),
    "SphereCollider": ("center", "radius"),
    "CapsuleCollider": ("center", "radius", "height"),
    "MeshRenderer": ("center", "size"),
    "SpriteRenderer": ("size",),
    "Light": ("range",),
    "ParticleSystem": ("speed",),
    "CameraPathAnimator": ("points", "lookAt"),
    "NavigationAgent": ("radius", "height", "speed", "acceleration", "stoppingDistance"),
    "FirstPersonController": ("forwardSpeed", "backwardSpeed", "strafeSpeed", "jumpSpeed", "groundCheckDistance"),
    "EnemySightNew": ("patrolSpeed", "chaseSpeed"),
    "Bullet": ("moveSpeed",),
}


def scaled(value):
    if isinstance(value, list):
        return [scaled(v) for v in value]
    return round(value * UNITS_PER_METRE, 4)


def to_units(o):
    if "position" in o:
        o["position"] = scaled(o["position"])
    for c in o.get("components", []):
        fields = c.get("fields", {})
        for name in LENGTH_FIELDS.get(c["class"], ()):
            if name in fields:
                fields[name] = scaled(fields[name])
    for child in o.get("children", []):
        to_units(child)


def scene_in_units():
    for root in scene["objects"]:
        if root["name"] != HUD:
            to_units(root)
    for key in ("fogStart", "fogEnd"):
        scene["lighting"][key] = scaled(scene["lighting"][key])
    scene["physics"]["gravity"] = scaled(scene["physics"]["gravity"])
    for key in NAVIGATION_LENGTHS:
        scene["navigation"][key] = scaled(scene["navigation"][key])


scene_in_units()


def main():
    text = dump(scene) + "\n"
    if len(sys.argv) > 1 and sys.argv[1] == "--check":
        if SCENE_PATH.read_text() != text:
            print(f"{SCENE_PATH} is out of date: run {pathlib.Path(__file__).name}", file=sys.stderr)
            return 1
        return 0
    SCENE_PATH.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
