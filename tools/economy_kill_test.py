#!/usr/bin/env python3
"""Kills the driver right after a paying tap, and checks that nothing paid is lost or paid twice.

Every offer that takes or gives coins, lives or tools is brought up on a store of its own and its
paying tap is sent; the driver process is killed with SIGKILL 0 to 300 ms of wall-clock time after
the tap's answer (after the advert's end for an offer paid by an advert), the game running 16-ms
frames at a phone's pace meanwhile. A tenth of the rounds kill it while the tap is on its way, and
a fifth as soon as the tap is answered, before another frame runs. Then, per round:

- the store file (with its write-ahead log) passes SQLite's `PRAGMA integrity_check`;
- the offer's keys (coins, lives, tools and the reward's own state) read straight from the file
  are either all as before the tap or all as after it: never a payment without its goods, nor
  goods without their payment; once the tap was answered (and its advert ended) they must read
  as after it, since a payment is stored at the tap;
- a driver started again on the same file brings the offer up again and taps once more; after an
  orderly quit the keys read what one tap on the state after the kill gives: the first payment
  when the kill came before it took effect, and no second one when it had.

The states before and after one tap, and after a second tap on a later start, come from a run of
each offer without a kill. The offers and the delays follow from the seed (printed first; `--seed`
replays them); the moment of the kill is wall-clock time. Prints one line per failed round (with
its problem below it) and a closing line `N passed, M failed`; exits non-zero on any failure."""

import argparse
import os
import random
import sqlite3
import sys
import tempfile
import time
from collections import namedtuple
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kill_test import Driver, DriverError, integrity  # noqa: E402

# The driver's wall clock at the wake: 2026-01-01T12:00:00, local = UTC.
WAKE = 1767268800
HOME = ["_ONCE_LOAD=int:1"] + ["DADAD_GUIDE%d=int:1" % lv for lv in range(1, 7)]
SIGNED_TODAY = ["_SignDay=int:1", "_SignDate=int:20260101", "_DayIndex=int:0"]
ONE_LIFE = ["_HeartCount=int:1", "_TimeHeart=int:%d" % (WAKE + 250)]  # the next life four minutes away
COMMON = ["QlCoin=int:100"]
SETTLE_S = 6  # game time for an advert and a reward's flight to end after the tap
FRAME_S = 0.016
DURING_TAP = 0.1  # the share of rounds killed while the tap is on its way, not yet answered
AT_ONCE = 0.2  # the share of rounds killed as the tap is answered, before another frame runs


class Offer:
    def __init__(self, name, prefs, open_, tap, keys, advert=False):
        self.name = name
        self.prefs = COMMON + prefs
        self.open = open_  # the commands that bring the offer up after the splash
        self.tap = tap
        self.keys = keys  # what the offer pays and changes
        self.advert = advert


# Ten minutes of running time with a touch each minute: the online gift is ready.
ONLINE_GIFT_READY = (
    ["send OpenOnlineGift", "wait 1"] + ["frames 6 10000", "down 360 1000", "up 360 1000"] * 10 + ["wait 1.1"]
)

OFFERS = [
    Offer(
        "the daily sign-in's claim",
        ["_SignDay=int:365", "_SignDate=int:20251231", "_DayIndex=int:3"],
        ["wait 3"],
        "/SignWnd/_ClaimBtn",
        ["QlCoin", "_BoomCount", "_DayIndex", "_SignDate", "_SignDay", "_SignMonth"],
    ),
    Offer(
        "the sign-in's monthly milestone of tools",
        SIGNED_TODAY + ["_SignMonth=int:15", "_SIGN_MONTH0=int:1"],
        ["send OpenSignWnd", "wait 1"],
        "/SignWnd/_Month/_Bar/_Btn1",
        ["QlCoin", "_SIGN_MONTH1", "_BoomCount", "_ChuiziCount", "_AddStepCount"],
    ),
    Offer(
        "the level chest",
        SIGNED_TODAY + ["_Lv=int:100"],
        ["send OpenLvReward", "wait 1"],
        "/_GiftWnd/_Claim",
        ["QlCoin", "_Lv", "_BoomCount", "_ChuiziCount", "_LightCount", "_AddStepCount"],
    ),
    Offer(
        "the star chest doubled by an advert",
        SIGNED_TODAY + ["_Star=int:100"],
        ["send OpenStarReward", "wait 1"],
        "/_GiftWnd/_LookAdsBtn",
        ["QlCoin", "_Star", "_BoomCount", "_ChuiziCount", "_LightCount", "_AddStepCount"],
        advert=True,
    ),
    Offer(
        "the piggy bank",
        SIGNED_TODAY + ["_Pig=int:650", "_WatchCount=int:2"],
        ["send OpenPigWnd", "wait 1.5"],
        "/_PigWnd/_LookAdsBtn",
        ["QlCoin", "_Pig", "_WatchCount"],
        advert=True,
    ),
    Offer(
        "the shop's advert coins",
        SIGNED_TODAY,
        ["send OpenShop", "wait 0.5"],
        "/ShopWnd/_Shop/_ShopItemAds/_Btn",
        ["QlCoin"],
        advert=True,
    ),
    Offer(
        "the tool offer",
        SIGNED_TODAY + ["QlCoin=int:150", "_BoomCount=int:0"],
        ["tap /_MenuWnd/_Lv/_Play", "wait 4", "send OpenDadadPropsWnd 5", "wait 0.5"],
        "/PropsWnd/_UseCoins",
        ["QlCoin", "_BoomCount"],
    ),
    Offer("the online gift", SIGNED_TODAY, ONLINE_GIFT_READY, "/_GiftWnd/_Claim", ["QlCoin"]),
    Offer(
        "the free coins",
        SIGNED_TODAY,
        ["send OpenFreeCoins", "wait 1"],
        "/FreeCoinsWnd/_LookAdsBtn",
        ["QlCoin"],
        advert=True,
    ),
    Offer(
        "a life for an advert",
        SIGNED_TODAY + ONE_LIFE,
        ["send OpenDadadHeart", "wait 0.5"],
        "/_HeartWnd/_LookAds",
        ["QlCoin", "_HeartCount", "_TimeHeart"],
        advert=True,
    ),
    Offer(
        "five lives for coins",
        SIGNED_TODAY + ONE_LIFE + ["QlCoin=int:1000"],
        ["send OpenDadadHeart", "wait 0.5"],
        "/_HeartWnd/_Buy",
        ["QlCoin", "_HeartCount", "_TimeHeart"],
    ),
]


# One round: the offer, the wall-clock wait between the tap (or its advert's end) and the kill, and
# whether the kill comes at once, before the tap's answer is read.
Plan = namedtuple("Plan", "round offer delay during_tap")


def stored(store, keys):
    """The keys' values in the store file itself (None for a key not there)."""
    db = sqlite3.connect(store)
    try:
        rows = dict(db.execute("SELECT key, value FROM ints").fetchall())
    finally:
        db.close()
    return {k: rows.get(k) for k in keys}


def launch(binary, store, prefs):
    args = []
    for p in prefs:
        args += ["--pref", p]
    return Driver(binary, store, args)


def try_ask(driver, command):
    """The answer to a command that may be refused (a tap on an offer no longer there)."""
    try:
        return driver.ask(command)
    except DriverError as e:
        if str(e).startswith("refused"):
            return None
        raise


def try_answer(driver):
    try:
        return driver.answer()
    except DriverError as e:
        if str(e).startswith("refused"):
            return None
        raise


def bring_up(driver, offer):
    """Wakes the game past its splash and brings the offer up."""
    for line in ["ads rewarded ready", "ads outcome watched", "frames 1", "wait 2.5"]:
        driver.ask(line)
    for line in offer.open:
        try_ask(driver, line)
    if offer.advert:
        for _ in range(60):
            if driver.ask("ads")["loaded"].get("rewarded", 0) > 0:
                break
            driver.ask("wait 1")


def tap_and_quit(binary, store, offer, prefs):
    """One orderly run: brings the offer up, taps, lets it end and quits."""
    driver = launch(binary, store, prefs)
    try:
        bring_up(driver, offer)
        try_ask(driver, "tap " + offer.tap)
        driver.ask("wait %d" % SETTLE_S)
    finally:
        driver.quit()


def reference(binary, folder, offer):
    """The offer's keys before the tap, after one tap and after a second tap on a later start."""
    store = os.path.join(folder, "reference-%d.db" % OFFERS.index(offer))
    driver = launch(binary, store, HOME + offer.prefs)
    try:
        bring_up(driver, offer)
    finally:
        driver.quit()
    before = stored(store, offer.keys)
    os.remove(store)
    tap_and_quit(binary, store, offer, HOME + offer.prefs)
    once = stored(store, offer.keys)
    tap_and_quit(binary, store, offer, [])
    twice = stored(store, offer.keys)
    return before, once, twice


def show(state):
    return ", ".join("%s=%s" % (k, v) for k, v in state.items())


def run_frames(driver, seconds):
    """Runs 16-ms frames at the pace of a phone, one a frame's time of wall clock, for `seconds`."""
    end = time.monotonic() + seconds
    while seconds > 0 and time.monotonic() < end:
        driver.ask("frames 1")
        time.sleep(max(0.0, min(FRAME_S, end - time.monotonic())))


def play_round(binary, store, offer, plan, states):
    """The problems found in one round, as lines, and whether the kill found the tap paid."""
    before, once, twice = states
    problems = []
    paid_due = False  # the payment was made before the kill, so the file must hold it
    driver = launch(binary, store, HOME + offer.prefs)
    try:
        bring_up(driver, offer)
        driver.send("tap " + offer.tap)
        if not plan.during_tap:
            if try_answer(driver) is None:
                return ["the tap was refused"], None
            if offer.advert:
                # The advert plays for a few seconds of game time; the payment comes as it ends.
                shown = False
                for _ in range(2000):
                    showing = driver.ask("ads").get("showing") is not None
                    if shown and not showing:
                        break
                    shown = shown or showing
                    driver.ask("frames 1")
                else:
                    return ["the advert never ended"], None
            paid_due = True
            run_frames(driver, plan.delay)
    finally:
        driver.kill()
    verdict = integrity(store)
    if verdict != "ok":
        return ["integrity_check after the kill: %s" % verdict], None
    killed = stored(store, offer.keys)
    if killed == before and paid_due:
        problems.append(
            "the tap was answered%s, but the file holds the state before it: %s"
            % (" and its advert ended" if offer.advert else "", show(killed))
        )
        return problems, None
    if killed == before:
        due = once
    elif killed == once:
        due = twice
    else:
        problems.append(
            "after the kill: %s; before the tap: %s; after it: %s" % (show(killed), show(before), show(once))
        )
        return problems, None
    tap_and_quit(binary, store, offer, [])
    again = stored(store, offer.keys)
    if again != due:
        problems.append(
            "after the kill (%s) and a second tap: %s instead of %s"
            % ("not paid" if killed == before else "paid", show(again), show(due))
        )
    return problems, killed == once


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--driver", default="build/bin/pelmora-driver")
    parser.add_argument("--rounds", type=int, default=200)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1), help="rounds run at once")
    parser.add_argument(
        "--max-delay-ms", type=int, default=300, help="the longest wall-clock wait between the tap and the kill"
    )
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(2**32)
    print(
        "economy kill test: %d rounds, seed %d (replay: tools/economy_kill_test.py --seed %d)"
        % (args.rounds, seed, seed)
    )
    sys.stdout.flush()
    started = time.monotonic()

    with tempfile.TemporaryDirectory(prefix="pelmora-econ-killtest-") as folder:
        try:
            with ThreadPoolExecutor(max_workers=args.jobs) as pool:
                states = dict(zip(OFFERS, pool.map(lambda o: reference(args.driver, folder, o), OFFERS)))
        except (DriverError, OSError) as e:
            print("the runs without a kill failed: %s" % e)
            print("0 passed, %d failed" % args.rounds)
            return 1
        for offer in OFFERS:
            before, once, twice = states[offer]
            if before == once:
                print("%s: the tap changed nothing without a kill (%s)" % (offer.name, show(before)))
                print("0 passed, %d failed" % args.rounds)
                return 1

        plans = []
        for round_ in range(args.rounds):
            rng = random.Random("%d-%d" % (seed, round_))
            offer = rng.choice(OFFERS)
            kind = rng.random()
            delay = 0.0 if kind < DURING_TAP + AT_ONCE else rng.uniform(0, args.max_delay_ms / 1000.0)
            plans.append(Plan(round_, offer, delay, kind < DURING_TAP))

        def run(plan):
            store = os.path.join(folder, "round-%d.db" % plan.round)
            try:
                return play_round(args.driver, store, plan.offer, plan, states[plan.offer])
            except (DriverError, OSError, sqlite3.Error) as e:
                return ["driver: %s" % e], None

        passed = failed = 0
        paid_at_kill = {True: 0, False: 0}
        with ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for plan, (problems, paid) in zip(plans, pool.map(run, plans)):
                if paid is not None:
                    paid_at_kill[paid] += 1
                if problems:
                    failed += 1
                    when = "%d ms after the tap" % (plan.delay * 1000)
                    if plan.during_tap:
                        when = "while the tap was on its way"
                    print("round %d (%s, killed %s): FAILED" % (plan.round, plan.offer.name, when))
                    for p in problems:
                        print("  " + p)
                else:
                    passed += 1
                sys.stdout.flush()
    print(
        "%d kills found the tap paid, %d before it took effect; %.1f s"
        % (paid_at_kill[True], paid_at_kill[False], time.monotonic() - started)
    )
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
