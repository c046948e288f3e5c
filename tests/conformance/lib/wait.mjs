// Polls a condition every 20 ms until it holds or the time is up (then throws with `what`).
export async function waitFor(condition, what, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (await condition()) return;
    await new Promise((r) => setTimeout(r, 20));
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Subscribes a channel and resolves once it reports SUBSCRIBED (rejects on CHANNEL_ERROR / TIMED_OUT / CLOSED).
export function subscribed(channel) {
  return new Promise((resolve, reject) => {
    channel.subscribe((status, err) => {
      if (status === 'SUBSCRIBED') resolve();
      else reject(new Error(`channel ${channel.topic}: ${status}${err ? ` (${err.message})` : ''}`));
    });
  });
}
