#!/usr/bin/python3
"""Opens a ticket page and the board in headless chromium, makes a call with the command given after '--',
and checks that "Please go to ..." and the new board line appear without a reload within one second.
Exit 0: seen; 1: not seen; 77: no chromium or selenium here."""
import subprocess
import sys
import time

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:
    sys.exit(77)

CHROMEDRIVER = "/usr/bin/chromedriver"


def main():
    ticket_url, board_url, token = sys.argv[1], sys.argv[2], sys.argv[3]
    call = sys.argv[sys.argv.index("--") + 1:]
    options = webdriver.ChromeOptions()
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"):
        options.add_argument(arg)
    try:
        driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    except Exception as error:  # no chromium on this machine
        print("chromium not available:", error, file=sys.stderr)
        sys.exit(77)
    try:
        driver.get(ticket_url)
        board = None
        driver.switch_to.new_window("tab")
        driver.get(board_url)
        board = driver.current_window_handle
        driver.switch_to.window(driver.window_handles[0])
        time.sleep(0.5)  # the pages' event streams are open
        if driver.find_element(By.ID, "call").is_displayed():
            print("called before the call", file=sys.stderr)
            return 1
        subprocess.run(call, check=True, stdout=subprocess.DEVNULL)
        called = time.monotonic()
        seen = None
        while time.monotonic() - called < 1.0:
            element = driver.find_element(By.ID, "call")
            if element.is_displayed() and element.text.startswith("Please go to"):
                seen = time.monotonic() - called
                break
            time.sleep(0.02)
        if seen is None:
            print("the ticket page did not show the call within 1 s", file=sys.stderr)
            return 1
        print("ticket page: %.0f ms" % (seen * 1000))
        driver.switch_to.window(board)
        start = time.monotonic()
        while time.monotonic() - start < 1.0:
            rows = driver.find_elements(By.CSS_SELECTOR, "#lines tr.newest td")
            if rows and rows[0].text == token:
                print("board: newest line %s" % token)
                return 0
            time.sleep(0.02)
        print("the board did not show the call", file=sys.stderr)
        return 1
    finally:
        driver.quit()


if __name__ == "__main__":
    sys.exit(main())
