import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  plugins: [react()],
  test: {
    environment: 'jsdom',
    include: ['tests/**/*.test.{ts,tsx}', 'src/**/*.test.{ts,tsx}'],
    // The stand-in of the hosted backend runs inside the test files that use it.
    restoreMocks: true,
    unstubEnvs: true,
    unstubGlobals: true,
  },
});
