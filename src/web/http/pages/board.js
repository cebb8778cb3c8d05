"use strict";
(function () {
  var lines = document.getElementById("lines");
  var newest = "";
  function show(list) {
    while (lines.firstChild) lines.removeChild(lines.firstChild);
    list.forEach(function (call, i) {
      var tr = document.createElement("tr");
      var token = document.createElement("td"), counter = document.createElement("td");
      token.textContent = call.token;
      counter.textContent = call.counter;
      tr.appendChild(token); tr.appendChild(counter);
      if (i === 0) tr.className = "newest";
      lines.appendChild(tr);
    });
    newest = list.length ? list[0].token : "";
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
