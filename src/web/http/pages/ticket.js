"use strict";
(function () {
  var statusText = { waiting: "Waiting", called: "Called", finished: "Finished",
                     cancelled: "Cancelled", transferred: "Transferred" };
  var wasCalled = document.getElementById("call").hidden === false;
  function set(id, text) { document.getElementById(id).textContent = text; }
  function beep() {
    try {
      var Ctx = window.AudioContext || window.webkitAudioContext;
      if (!Ctx) return;
      var ctx = new Ctx(), osc = ctx.createOscillator();
      osc.frequency.value = 880; osc.connect(ctx.destination);
      osc.start(); osc.stop(ctx.currentTime + 0.4);
    } catch (e) { /* sound is not allowed before a touch on some phones */ }
  }
  function show(t) {
    set("token", t.token);
    set("service", t.service);
    set("status", statusText[t.status] || t.status);
    var waiting = t.status === "waiting" || t.status === "transferred";
    set("ahead", waiting ? "People ahead: " + t.ahead : "");
    set("range", waiting && t.range ? "Estimated wait: " + t.range : "");
    var call = document.getElementById("call");
    var called = t.status === "called";
    call.textContent = called ? "Please go to " + t.counter : "";
    call.hidden = !called;
    if (called && !wasCalled) {
      if (navigator.vibrate) navigator.vibrate([300, 100, 300]);
      beep();
    }
    wasCalled = called;
  }
  // A stream refused by the server (it was busy) is not taken up again by the browser: open a new one.
  function listen() {
    var source = new EventSource(document.body.dataset.events);
    source.onmessage = function (e) { show(JSON.parse(e.data)); };
    source.onerror = function () {
      if (source.readyState === EventSource.CLOSED) setTimeout(listen, 5000);
    };
  }
  listen();
})();
