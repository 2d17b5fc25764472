#!/usr/bin/env python3
"""Draws the packaged exercise artwork: line drawings of a figure, one or two frames per exercise, as SVG.

Each frame is a pose: joint angles of a side-view figure (or a front view for lateral movements), the equipment it
holds and the props around it. The figure is built from the hip outwards, then moved so that its feet (or whatever
the pose names as its contact points) stand on the ground line, or so that its hands reach a bar.

Angles are in degrees from straight down, positive toward the way the figure faces (to the right): 0 hangs, 90
points forward, 180 points up, -90 points backward. The trunk's angle is measured from straight up instead,
positive leaning forward.

    python3 tools/exercise_art/draw_frames.py --out assets/exercise_media

writes one SVG per frame and "manifest.json" (keys "framePx", "frameOrder", "exercises", "aspect");
"--check assets/exercise_media" instead reports every file there that the poses would not write as it stands.
Standard library only.
"""

import argparse
import json
import math
import os
import sys

FRAME_PX = 512
VIEW = 100.0
GROUND = 88.0

TRUNK, NECK, HEAD_R = 22.5, 3.2, 4.6
THIGH, SHIN, FOOT = 18.0, 18.0, 6.0
UPPER_ARM, FOREARM = 12.0, 11.5

BODY = "#4f86e0"
FAR = "#9db8e8"
KIT = "#8a93a3"
LINE_W = 3.2


def limb(origin, angle, length):
    a = math.radians(angle)
    return (origin[0] + length * math.sin(a), origin[1] + length * math.cos(a))


def side_joints(p):
    """Joint positions of a side-view pose, hip at the origin."""
    hip = (0.0, 0.0)
    t = math.radians(p.get("trunk", 0))
    shoulder = (TRUNK * math.sin(t), -TRUNK * math.cos(t))
    neck = (shoulder[0] + NECK * math.sin(t), shoulder[1] - NECK * math.cos(t))
    head = (neck[0] + HEAD_R * math.sin(t), neck[1] - HEAD_R * math.cos(t))
    j = {"hip": hip, "shoulder": shoulder, "neck": neck, "head": head}
    for side in ("near", "far"):
        leg = p.get(side + "_leg", p.get("legs", (0, 0)))
        foot = p.get(side + "_foot", p.get("foot", 90))
        knee = limb(hip, leg[0], THIGH)
        ankle = limb(knee, leg[1], SHIN)
        j[side + "_knee"], j[side + "_ankle"] = knee, ankle
        j[side + "_toe"] = limb(ankle, foot, FOOT)
        arm = p.get(side + "_arm", p.get("arms", (0, 0)))
        elbow = limb(shoulder, arm[0], UPPER_ARM)
        j[side + "_elbow"], j[side + "_wrist"] = elbow, limb(elbow, arm[1], FOREARM)
    return j


def place(j, p):
    """Moves the figure: contact points onto the ground, or the near wrist onto a given point."""
    if "hands_at" in p:
        tx, ty = p["hands_at"]
        dx, dy = tx - j["near_wrist"][0], ty - j["near_wrist"][1]
    else:
        contacts = p.get("contacts", ["near_ankle", "near_toe", "far_ankle", "far_toe"])
        lowest = max(j[c][1] for c in contacts)
        dx, dy = p.get("x", 50.0), GROUND - lowest
    return {k: (v[0] + dx, v[1] + dy) for k, v in j.items()}


def line(a, b, color, width=LINE_W):
    return (f'<line x1="{a[0]:.2f}" y1="{a[1]:.2f}" x2="{b[0]:.2f}" y2="{b[1]:.2f}" stroke="{color}" '
            f'stroke-width="{width:g}" stroke-linecap="round"/>')


def poly(points, color, width=LINE_W):
    pts = " ".join(f"{x:.2f},{y:.2f}" for x, y in points)
    return (f'<polyline points="{pts}" fill="none" stroke="{color}" stroke-width="{width:g}" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')


def dumbbell(c, vertical=False):
    """A dumbbell seen end-on (a plate disc) or, held upright, from the side."""
    if vertical:
        return (line((c[0], c[1] - 4.5), (c[0], c[1] + 4.5), KIT, 2.2) +
                line((c[0] - 2.4, c[1] - 4.5), (c[0] + 2.4, c[1] - 4.5), KIT, 2.6) +
                line((c[0] - 2.4, c[1] + 4.5), (c[0] + 2.4, c[1] + 4.5), KIT, 2.6))
    return f'<circle cx="{c[0]:.2f}" cy="{c[1]:.2f}" r="3.4" fill="none" stroke="{KIT}" stroke-width="2.4"/>'


def side_figure(j, p):
    out = []
    for side, color in (("far", FAR), ("near", BODY)):
        out.append(poly([j["hip"], j[side + "_knee"], j[side + "_ankle"], j[side + "_toe"]], color))
    out.append(line(j["hip"], j["shoulder"], BODY, LINE_W + 0.6))
    out.append(line(j["shoulder"], j["neck"], BODY))
    out.append(f'<circle cx="{j["head"][0]:.2f}" cy="{j["head"][1]:.2f}" r="{HEAD_R}" fill="none" '
               f'stroke="{BODY}" stroke-width="{LINE_W}"/>')
    held = p.get("hold")
    for side, color in (("far", FAR), ("near", BODY)):
        if side == "far" and p.get("one_arm"):
            continue
        out.append(poly([j["shoulder"], j[side + "_elbow"], j[side + "_wrist"]], color))
        if held in ("dumbbell", "hammer") and side == "near":
            out.append(dumbbell(j[side + "_wrist"], vertical=held == "hammer"))
    return out


def props(j, p):
    out = [line((6, GROUND + 1.8), (94, GROUND + 1.8), KIT, 1.6)]
    w = j["near_wrist"]
    for prop in p.get("props", []):
        kind = prop[0]
        if kind == "under_body":  # a flat bench under a lying figure
            a, b = j["hip"], j["shoulder"]
            top = max(a[1], b[1]) + 3.6
            x0, x1 = min(a[0], b[0]) - 6, max(a[0], b[0]) + 4
            out.append(line((x0, top), (x1, top), KIT, 3.0))
            out.append(line((x0 + 4, top), (x0 + 4, GROUND), KIT, 2.0))
            out.append(line((x1 - 4, top), (x1 - 4, GROUND), KIT, 2.0))
        elif kind == "seat":
            _, x0, x1, top = prop
            out.append(line((x0, top), (x1, top), KIT, 3.0))
            out.append(line(((x0 + x1) / 2, top), ((x0 + x1) / 2, GROUND), KIT, 2.0))
        elif kind == "incline":  # a bench along the chest, from under the hip to the shoulder
            a, b = j["hip"], j["shoulder"]
            nx, ny = b[1] - a[1], a[0] - b[0]
            n = math.hypot(nx, ny) or 1.0
            off = 5.0
            pa = (a[0] + nx / n * off, a[1] + ny / n * off)
            pb = (b[0] + nx / n * off, b[1] + ny / n * off)
            out.append(line(pa, pb, KIT, 3.0))
            out.append(line(pa, (pa[0], GROUND), KIT, 2.0))
        elif kind == "bar":  # a fixed bar at the hands
            out.append(line((w[0] - 12, w[1]), (w[0] + 12, w[1]), KIT, 2.6))
        elif kind == "cable":  # a cable from the hands to a pulley
            _, px, py = prop
            out.append(line(w, (px, py), KIT, 1.4))
            out.append(f'<circle cx="{px:.2f}" cy="{py:.2f}" r="2.2" fill="none" stroke="{KIT}" '
                       f'stroke-width="1.6"/>')
        elif kind == "handle":  # a short bar in the hands
            out.append(line((w[0] - 6, w[1]), (w[0] + 6, w[1]), KIT, 2.6))
        elif kind == "box":  # a support under a foot
            a = j[prop[1]]
            out.append(poly([(a[0] - 7, a[1] + 1.5), (a[0] + 5, a[1] + 1.5), (a[0] + 5, GROUND),
                             (a[0] - 7, GROUND)], KIT, 2.0))
    return out


def front_figure(p):
    """A front view: the arms raised out to the sides by `arms` degrees, dumbbells in the hands."""
    cx, hip_y = 50.0, GROUND - THIGH - SHIN
    shoulder_y = hip_y - TRUNK
    out = [line((6, GROUND + 1.8), (94, GROUND + 1.8), KIT, 1.6)]
    for s in (-1, 1):
        hip = (cx + s * 5, hip_y)
        out.append(poly([hip, (cx + s * 6.5, hip_y + THIGH), (cx + s * 7, GROUND), (cx + s * 11, GROUND)], BODY))
        shoulder = (cx + s * 9, shoulder_y)
        a = math.radians(p["arms"])
        elbow = (shoulder[0] + s * UPPER_ARM * math.sin(a), shoulder[1] + UPPER_ARM * math.cos(a))
        wrist = (elbow[0] + s * FOREARM * math.sin(a), elbow[1] + FOREARM * math.cos(a))
        out.append(poly([shoulder, elbow, wrist], BODY))
        out.append(dumbbell(wrist, vertical=True))
    out.append(poly([(cx - 9, shoulder_y), (cx + 9, shoulder_y)], BODY, LINE_W + 0.6))
    out.append(poly([(cx - 5, hip_y), (cx + 5, hip_y)], BODY, LINE_W + 0.6))
    out.append(poly([(cx, shoulder_y), (cx, hip_y)], BODY, LINE_W + 0.6))
    out.append(line((cx, shoulder_y), (cx, shoulder_y - NECK), BODY))
    out.append(f'<circle cx="{cx}" cy="{shoulder_y - NECK - HEAD_R:.2f}" r="{HEAD_R}" fill="none" '
               f'stroke="{BODY}" stroke-width="{LINE_W}"/>')
    return out


def render(p):
    if p.get("view") == "front":
        body = front_figure(p)
    else:
        j = place(side_joints(p), p)
        body = props(j, p) + side_figure(j, p)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{FRAME_PX}" height="{FRAME_PX}" '
            f'viewBox="0 0 {VIEW:g} {VIEW:g}">\n  ' + "\n  ".join(body) + "\n</svg>\n")


STAND = {"legs": (0, 0)}
DB = {"hold": "dumbbell"}


def pose(*parts, **extra):
    out = {}
    for part in parts:
        out.update(part)
    out.update(extra)
    return out


# Lying on a flat bench, head to the right, feet on the floor.
def lying(arms):
    return pose({"trunk": 90, "legs": (-90, 0), "x": 44, "props": [("under_body",)]}, DB, arms=arms)


SQUAT = {"trunk": 28, "legs": (80, -28), "foot": 90}
HINGE = {"trunk": 72, "legs": (12, -2)}
BENT_ROW = {"trunk": 68, "legs": (22, -10)}
SEATED = {"trunk": -8, "legs": (90, 0), "contacts": ["near_toe", "far_toe"]}
PLANK_TILT = math.degrees(math.asin(UPPER_ARM / (TRUNK + THIGH + SHIN)))
PUSH_TILT = math.degrees(math.asin((UPPER_ARM + FOREARM) / (TRUNK + THIGH + SHIN)))
ALL_CONTACTS = ["near_toe", "far_toe", "near_wrist", "far_wrist", "near_elbow"]

EXERCISES = {
    "goblet_squat": [
        pose(STAND, DB, arms=(18, 172)),
        pose(SQUAT, DB, arms=(40, 190)),
    ],
    "bodyweight_squat": [
        pose(STAND, arms=(90, 90)),
        pose(SQUAT, arms=(70, 70)),
    ],
    "dumbbell_bench_press": [
        lying((200, 180)),
        lying((160, 180)),
    ],
    "dumbbell_fly": [
        lying((180, 180)),
        lying((120, 140)),
    ],
    "dumbbell_row": [
        pose(BENT_ROW, DB, arms=(0, 0)),
        pose(BENT_ROW, DB, arms=(-70, 5)),
    ],
    "chest_supported_row": [
        pose({"trunk": 48, "legs": (28, -8), "props": [("incline",)]}, DB, arms=(0, 0)),
        pose({"trunk": 48, "legs": (28, -8), "props": [("incline",)]}, DB, arms=(-75, 10)),
    ],
    "plank": [
        pose({"trunk": 90 - PLANK_TILT, "legs": (-90 + PLANK_TILT, -90 + PLANK_TILT),
              "foot": 180 - PLANK_TILT + 20, "contacts": ALL_CONTACTS, "x": 56}, arms=(0, 90)),
    ],
    "push_up": [
        pose({"trunk": 90 - PUSH_TILT, "legs": (-90 + PUSH_TILT, -90 + PUSH_TILT),
              "foot": 180 - PUSH_TILT + 20, "contacts": ALL_CONTACTS[:4], "x": 54}, arms=(0, 0)),
        pose({"trunk": 86, "legs": (-86, -86), "foot": 174, "contacts": ALL_CONTACTS[:4], "x": 54},
             arms=(-118, 8)),
    ],
    "dumbbell_romanian_deadlift": [
        pose(STAND, DB, arms=(0, 0)),
        pose(HINGE, DB, arms=(0, 0)),
    ],
    "conventional_deadlift__dumbbell": [
        pose({"trunk": 52, "legs": (68, -24)}, DB, arms=(0, 0)),
        pose(STAND, DB, arms=(0, 0)),
    ],
    "dumbbell_shoulder_press": [
        pose(STAND, DB, arms=(35, 180)),
        pose(STAND, DB, arms=(168, 176)),
    ],
    "arnold_press": [
        pose(STAND, {"hold": "hammer"}, arms=(70, 185)),
        pose(STAND, DB, arms=(168, 176)),
    ],
    "lat_pulldown": [
        pose(SEATED, {"props": [("seat", 30, 52, GROUND - SHIN - 2), ("handle",), ("cable", 58, 6)]},
             arms=(172, 178)),
        pose(SEATED, {"props": [("seat", 30, 52, GROUND - SHIN - 2), ("handle",), ("cable", 58, 6)]},
             arms=(25, 160)),
    ],
    "straight_arm_pulldown": [
        pose({"trunk": 22, "legs": (10, -4), "props": [("handle",), ("cable", 84, 8)]}, arms=(140, 140)),
        pose({"trunk": 22, "legs": (10, -4), "props": [("handle",), ("cable", 84, 8)]}, arms=(15, 15)),
    ],
    "triceps_pushdown": [
        pose({"trunk": 12, "legs": (6, -2), "props": [("handle",), ("cable", 66, 8)]}, arms=(5, 115)),
        pose({"trunk": 12, "legs": (6, -2), "props": [("handle",), ("cable", 66, 8)]}, arms=(5, 5)),
    ],
    "pallof_press": [
        pose({"legs": (8, -4), "props": [("handle",), ("cable", 10, 56)]}, arms=(15, 120), x=54),
        pose({"legs": (8, -4), "props": [("handle",), ("cable", 10, 56)]}, arms=(90, 90), x=54),
    ],
    "reverse_lunge__dumbbell": [
        pose(STAND, DB, arms=(0, 0)),
        pose({"near_leg": (82, 0), "far_leg": (-25, -85), "far_foot": 200}, DB, arms=(0, 0)),
    ],
    "bulgarian_split_squat__goblet": [
        pose({"near_leg": (18, -4), "far_leg": (-32, -110), "far_foot": 250,
              "contacts": ["near_ankle", "near_toe"], "props": [("box", "far_ankle")]}, DB, arms=(18, 172)),
        pose({"trunk": 14, "near_leg": (78, -8), "far_leg": (-12, -110), "far_foot": 250,
              "contacts": ["near_ankle", "near_toe"], "props": [("box", "far_ankle")]}, DB, arms=(30, 185)),
    ],
    "pull_up": [
        pose({"legs": (10, -20), "hands_at": (50, 10), "props": [("bar",)]}, arms=(178, 180)),
        pose({"legs": (25, -30), "hands_at": (50, 10), "props": [("bar",)]}, arms=(35, 175)),
    ],
    "farmers_carry": [
        pose({"near_leg": (18, 4), "far_leg": (-16, -22)}, DB, arms=(0, 0)),
        pose({"near_leg": (-16, -22), "far_leg": (18, 4)}, DB, arms=(0, 0)),
    ],
    "dumbbell_curl": [
        pose(STAND, DB, arms=(2, 2)),
        pose(STAND, DB, arms=(4, 150)),
    ],
    "hammer_curl": [
        pose(STAND, {"hold": "hammer"}, arms=(2, 2)),
        pose(STAND, {"hold": "hammer"}, arms=(4, 145)),
    ],
    "single_leg_calf_raise": [
        pose({"near_leg": (0, 0), "far_leg": (4, -95), "far_foot": 200,
              "contacts": ["near_ankle", "near_toe"]}, DB, arms=(0, 0)),
        pose({"near_leg": (0, 0), "near_foot": 40, "far_leg": (4, -95), "far_foot": 200,
              "contacts": ["near_toe"]}, DB, arms=(0, 0)),
    ],
    "glute_bridge__single_leg": [
        pose({"trunk": -90, "near_leg": (140, 40), "far_leg": (100, 100), "far_foot": 190,
              "contacts": ["shoulder", "near_ankle"], "x": 58}, arms=(-90, -90)),
        pose({"trunk": -130, "near_leg": (100, 0), "far_leg": (110, 110), "far_foot": 200,
              "contacts": ["shoulder", "near_ankle"], "x": 58}, arms=(-60, -90)),
    ],
    "lateral_raise": [
        {"view": "front", "arms": 12},
        {"view": "front", "arms": 85},
    ],
    "rear_delt_fly": [
        pose(BENT_ROW, DB, arms=(0, 0)),
        pose(BENT_ROW, DB, arms=(-55, -50)),
    ],
}


def build():
    """File name -> text of every file the artwork folder holds."""
    files, exercises, aspect = {}, {}, {}
    for key in sorted(EXERCISES):
        frames = []
        for i, p in enumerate(EXERCISES[key]):
            name = f"{key}_{i + 1}.svg"
            files[name] = render(p)
            frames.append(name)
        exercises[key] = frames
        aspect[key] = 1.0
    manifest = {"framePx": FRAME_PX, "frameOrder": ["start", "end"], "exercises": exercises, "aspect": aspect}
    files["manifest.json"] = json.dumps(manifest, indent=2) + "\n"
    return files


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    group = ap.add_mutually_exclusive_group(required=True)
    group.add_argument("--out", help="folder for the frames and manifest.json")
    group.add_argument("--check", help="folder to compare with what the poses give")
    args = ap.parse_args(argv)
    files = build()
    if args.check:
        present = set(os.listdir(args.check))
        problems = sorted(f"missing: {n}" for n in files if n not in present)
        problems += sorted(f"not drawn by this script: {n}" for n in present - set(files))
        for name in sorted(set(files) & present):
            with open(os.path.join(args.check, name), encoding="utf-8", newline="") as f:
                if f.read() != files[name]:
                    problems.append(f"differs: {name}")
        for line in problems:
            print(line, file=sys.stderr)
        return 1 if problems else 0
    os.makedirs(args.out, exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(args.out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
